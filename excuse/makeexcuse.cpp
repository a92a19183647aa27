// Main's Make Excuses, with the talking face.
#include "makeexcuse.h"

#include "excuses.h"
#include "main/main.h"
#include "platform/core/trace.h"
#include "platform/speech/mouth.h"
#include "platform/speech/speaker.h"
#include "windows/windows.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace fib {

namespace {

using platform::speech::Mouth;

void showFrame(Main &m, Mouth mouth)
{
    static constexpr const char *kNames[] = {"balloon", "A", "B"};
    const platform::PictureBox *holder = mouth == Mouth::A ? m.Picture2 : mouth == Mouth::B ? m.Picture3 : m.Picture1;
    m.setPicture(holder->picture());
    m.refresh();
    qCDebug(lcFrame, "frame: %s", kNames[int(mouth)]);
}

void busyLayout(Main &m)
{
    m.mnuhelp->setEnabled(false);
    m.Label2->setVisible(false);
    m.DBPush1->setVisible(false);
    m.DBPush2->setVisible(false);
    m.DBPush3->setVisible(false);
    m.DBPush4->setVisible(false);
    m.Label1->setVisible(false);
}

void talkPasses(Main &m)
{
    for (int pass = 1; pass <= 5; ++pass) {
        showFrame(m, Mouth::A);
        showFrame(m, Mouth::B);
    }
}

void homeLayout(Main &m)
{
    // No forced repaint from here on: the home layout and the new caption are painted
    // together once the request has returned.
    m.Label1->setVisible(true);
    m.mnuhelp->setEnabled(true);
    m.Picture7->setVisible(false);
    m.Label2->setVisible(true);
    m.Command1->setVisible(false);
    m.DBPush1->setVisible(true);
    m.DBPush2->setVisible(true);
    m.DBPush3->setVisible(true);
    m.DBPush4->setVisible(true);
    m.Label3->setVisible(false);
}

// While the face speaks the program goes on reading the window system's events, so that a
// close ends the speech at once; the user's keys and clicks are dropped, as no input is taken
// while the face talks.
class InputHeld : public QObject {
public:
    InputHeld() { QCoreApplication::instance()->installEventFilter(this); }
    InputHeld(const InputHeld &) = delete;
    InputHeld &operator=(const InputHeld &) = delete;
    ~InputHeld() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// The mouth follows the sound actually heard, read from the sound server every few ms. False
// when the voice failed before the end.
bool talkAloud(Main &m, platform::speech::Speaker &voice, const platform::speech::Utterance &said)
{
    const std::vector<platform::speech::Cue> cues = platform::speech::mouthCues(said);
    const auto end = std::int64_t(said.samples.size());
    const InputHeld held;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    std::optional<Mouth> shown;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const std::int64_t at = voice.heard();
        if (at < 0 || at >= end) {
            loop.quit();
            return;
        }
        const Mouth mouth = platform::speech::mouthAt(cues, at);
        if (mouth != shown) {
            showFrame(m, mouth);
            shown = mouth;
        }
    });
    tick.start();
    loop.exec();
    return !voice.silent();
}

} // namespace

void Main_handlers::DBPush2_Click(Windows &w, ExcuseTable &t, platform::speech::Speaker *voice)
{
    sizeExcuses(t.Excuses);
    t.ExcuseIndex = pickExcuseIndex();
    if (voice)
        TalkAnimation(w.main(), *voice, std::string(excuseText(t.ExcuseIndex)));
    else
        TalkAnimation(w.main());
    fillExcuses(t.Excuses);
    w.main().Label1->setCaption(t.Excuses[t.ExcuseIndex]);
}

void TalkAnimation(Main &m)
{
    busyLayout(m);
    talkPasses(m);
    showFrame(m, Mouth::Shut);
    homeLayout(m);
}

void TalkAnimation(Main &m, platform::speech::Speaker &voice, const std::string &text)
{
    // The events read while the face speaks let the window settle the focus away from the hidden
    // buttons; the silent request gives it no chance, and the focus stays where it was.
    const QPointer<QWidget> focused = m.focusWidget();
    busyLayout(m);
    const platform::speech::Utterance *said = voice.start(text);
    if (!said || !talkAloud(m, voice, *said))
        talkPasses(m);
    showFrame(m, Mouth::Shut);
    homeLayout(m);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

} // namespace fib
