#pragma once
#include <QStringList>

namespace fib {
class Main;
class Windows;

// The working state of the Make Excuses request: the excuse table and the index picked. The
// request sizes and fills the table anew each time; it lives from one request to the next.
struct ExcuseTable {
    QStringList Excuses;
    int ExcuseIndex = 0;
};

// Make Excuses, a button of Main: the face talks, then a new excuse stands in the balloon. It
// alone takes more than the windows: the table.
namespace Main_handlers {
void DBPush2_Click(Windows &w, ExcuseTable &t);
} // namespace Main_handlers

// Busy layout, ten frames of the talking face, the balloon again, home layout.
void TalkAnimation(Main &m);

} // namespace fib
