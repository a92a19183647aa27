#pragma once
#include <QStringList>

namespace fib {
class Main;

// The working state of the Make Excuses request: the excuse table and the index picked. The
// request sizes and fills the table anew each time; it lives from one request to the next.
struct ExcuseTable {
    QStringList Excuses;
    int ExcuseIndex = 0;
};

// The Make Excuses request: the face talks, then a new excuse stands in the balloon.
void DBPush2_Click(Main &m, ExcuseTable &t);
// Busy layout, ten frames of the talking face, the balloon again, home layout.
void TalkAnimation(Main &m);

} // namespace fib
