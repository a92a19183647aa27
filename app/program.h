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

// The program: owns the four windows, creates each on first use (that is when its load handler
// runs), wires the handlers to the controls, and ends the program on Exit.
class Program : public QObject, public Windows {
    Q_OBJECT
public:
    // With speak, Make Excuses says the excuse aloud.
    explicit Program(bool speak = false);
    ~Program() override;

    // Sets the program's icon, creates the main window, runs its load handler and shows it.
    void start();
    // The program's icon, among its resources.
    static QString iconResource() { return QStringLiteral(":/fibwright.ico"); }

    Main &main() override { return *main_; }
    frmHelp &help() override;
    frmExcuseInfo &excuseInfo() override;
    excuseme &note() override;

    // What the Make Excuses request keeps from one request to the next.
    const ExcuseTable &excuses() const { return excuses_; }

    // Exit: destroys the main window, then the help window if there is one, then ends the program.
    // While the face speaks, the speech ends at once and the program ends as the request returns.
    void DBPush1_Click();

signals:
    void windowCreated(const QString &name);

private:
    // Gives a new window its name and announces it.
    void named(QWidget &window, const QString &name);

    std::unique_ptr<Main> main_;
    std::unique_ptr<frmHelp> help_;
    std::unique_ptr<frmExcuseInfo> excuseInfo_;
    std::unique_ptr<excuseme> note_;
    ExcuseTable excuses_;
    std::unique_ptr<platform::speech::Speaker> voice_;
    bool talking_ = false;
    bool exitWhenDone_ = false;
};

} // namespace fib
