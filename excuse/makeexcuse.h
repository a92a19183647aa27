#pragma once
#include <QStringList>
#include <string>

namespace platform::speech {
class Speaker;
}

namespace fib {
class Main;
class Windows;

// The working state of the Make Excuses request: the excuse table and the index picked. The
// request sizes and fills the table anew each time; it lives from one request to the next.
struct ExcuseTable {
    QStringList Excuses;
    int ExcuseIndex = 0;
};

// Make Excuses, a button of Main: the face talks, then a new excuse stands in the balloon; with a
// voice, the face says the excuse aloud while it talks. It alone takes more than the windows: the
// table, and the voice.
namespace Main_handlers {
void DBPush2_Click(Windows &w, ExcuseTable &t, platform::speech::Speaker *voice = nullptr);
} // namespace Main_handlers

// Busy layout, ten frames of the talking face, the balloon again, home layout.
void TalkAnimation(Main &m);
// The same, the face saying a UTF-8 text aloud: it talks for as long as the voice is heard. Where the
// voice cannot speak, the face talks as in TalkAnimation.
void TalkAnimation(Main &m, platform::speech::Speaker &voice, const std::string &text);

} // namespace fib
