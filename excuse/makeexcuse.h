#pragma once
#include <QStringList>

namespace platform::speech {
class Speaker;
}

namespace fib {
class Main;

// The working state of the Make Excuses request: the excuse table and the index picked. The
// request sizes and fills the table anew each time; it lives from one request to the next.
struct ExcuseTable {
    QStringList Excuses;
    int ExcuseIndex = 0;
};

// The Make Excuses request: the face talks, then a new excuse stands in the balloon. With a
// voice, the face says the excuse aloud while it talks.
void DBPush2_Click(Main &m, ExcuseTable &t, platform::speech::Speaker *voice = nullptr);
// Busy layout, ten frames of the talking face, the balloon again, home layout.
void TalkAnimation(Main &m);
// The same, the face saying text aloud: it talks for as long as the voice is heard. Where the
// voice cannot speak, the face talks as in TalkAnimation.
void TalkAnimation(Main &m, platform::speech::Speaker &voice, const QString &text);

} // namespace fib
