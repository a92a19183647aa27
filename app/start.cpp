#include "app/program.h"
#include "platform/appsetup.h"
#include "platform/endsignals.h"

#include <QApplication>

int main(int argc, char **argv)
{
    platform::prepareApplication();
    platform::DisplayRequired display("Fibwright needs a graphical desktop, and no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?).");
    QApplication app(argc, argv);
    display.release();
    platform::prepareStart(fib::Program::iconResource());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Fibwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.23"));
    QApplication::setDesktopFileName(QStringLiteral("fibwright"));
    platform::setupApplication(app);
    fib::Program program;
    program.start();
    // Asked to end from outside, the program leaves as it does on Exit.
    platform::onEndSignals([&program] { program.DBPush1_Click(); });
    return app.exec();
}
