#pragma once
#include "excuse/makeexcuse.h"
#include "windows/windows.h"

#include <QObject>
#include <QWidget>
#include <memory>

namespace platform::speech {
class Speaker;
}

namespace fib {

// The program: owns the four windows (windows.h says when each is made) and wires the handlers to
// the controls.
class Program : public QObject, public Windows {
    Q_OBJECT
public:
    // With speak, Make Excuses says the excuse aloud.
    explicit Program(bool speak = false);
    ~Program() override;

    // Sets the program's icon, creates the main window, runs its load handler and shows it.
    void start();
    // The program's icon, among its resources.
    static QString iconResource() { return QStringLiteral(":/fibwright.bmp"); }

    Main &main() override { return *main_; }
    frmHelp &help() override;
    frmExcuseInfo &excuseInfo() override;
    excuseme &note() override;

    // The help window where it has been created, else null.
    frmHelp *createdHelp() const { return help_.get(); }
    // While the face speaks: ends the speech at once, and has the program end as soon as the
    // request has returned; true then. False when the face is not speaking.
    bool stopTalking();

private:
    // Runs `handler` with the program each time `sender` emits `signal`.
    template <typename Sender, typename Signal, typename Handler>
    void on(Sender *sender, Signal signal, Handler handler)
    {
        connect(sender, signal, this, [this, handler] { handler(*this); });
    }

    std::unique_ptr<Main> main_;
    std::unique_ptr<frmHelp> help_;
    std::unique_ptr<frmExcuseInfo> excuseInfo_;
    std::unique_ptr<excuseme> note_;
    ExcuseTable excuses_;
    std::unique_ptr<platform::speech::Speaker> voice_;
    bool talking_ = false;
    bool exitWhenDone_ = false;
};

// Exit, a button of Main (the rest of Main's handlers: main/main.h). The one handler that takes the
// program: it ends it.
namespace Main_handlers {
void DBPush1_Click(Program &p);
} // namespace Main_handlers

} // namespace fib
