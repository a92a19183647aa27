#pragma once
#include "platform/printing.h"

#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

namespace fib {
class Main;
class frmHelp;
class frmExcuseInfo;
class excuseme;

// The program: owns the four windows, creates each on first use (that is when its load handler
// runs) and wires the handlers to the controls.
class Program : public QObject {
    Q_OBJECT
public:
    Program();
    ~Program() override;

    // Creates the main window, runs its load handler and shows it.
    void start();

    Main &main() { return *main_; }
    frmHelp &help();
    frmExcuseInfo &excuseInfo();
    excuseme &note();
    bool helpExists() const { return bool(help_); }
    bool excuseInfoExists() const { return bool(excuseInfo_); }
    bool noteExists() const { return bool(note_); }

    // Exit: destroys the main window, then the help window if there is one, then ends the program.
    void DBPush1_Click();

    // Prints the note window's client area as one page on the default printer.
    void printNote();
    // After a print that did not happen, tells the user so on the main window.
    void reportPrintProblem();
    const std::optional<platform::PrintOutcome> &lastPrint() const { return lastPrint_; }

signals:
    void windowCreated(const QString &name);

private:
    // Gives a new window its name and announces it.
    void named(QWidget &window, const QString &name);

    std::unique_ptr<Main> main_;
    std::unique_ptr<frmHelp> help_;
    std::unique_ptr<frmExcuseInfo> excuseInfo_;
    std::unique_ptr<excuseme> note_;
    std::optional<platform::PrintOutcome> lastPrint_;
};

} // namespace fib
