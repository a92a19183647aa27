#include "app/notecommand.h"
#include "app/program.h"
#include "cli/options.h"
#include "platform/start/appsetup.h"
#include "platform/start/endsignals.h"
#include "platform/start/scaling.h"

#include <QApplication>
#include <cstdio>

namespace {

int runWindows(int argc, char **argv, bool speak)
{
    if (const QString problem = platform::impossibleScaling(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    platform::prepareApplication();
    platform::DisplayRequired display(
        "Fibwright needs a graphical desktop, and no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?).",
        "Fibwright needs a graphical desktop: WAYLAND_DISPLAY is set, but Qt's Wayland platform plugin is not "
        "installed (Debian package qt6-wayland), and no X display could be opened.");
    platform::FontconfigSetUp fonts;
    QApplication app(argc, argv);
    fonts.join();
    display.release();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Fibwright"));
    QApplication::setApplicationVersion(QStringLiteral(FIB_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("fibwright"));
    platform::setupApplication(app);
    fib::Program program(speak);
    program.start();
    // Asked to end from outside, the program leaves as it does on Exit.
    platform::onEndSignals([&program] { fib::Main_handlers::DBPush1_Click(program); });
    return QApplication::exec();
}

} // namespace

// The window program, loaded by the program that starts (app/start.cpp) once the command line
// asks for the window or the note; the command line has been read there and found right.
extern "C" __attribute__((visibility("default"))) int fibwright_window_main(int argc, char **argv)
{
    const cli::Parsed parsed = cli::parse(argc, argv);
    if (parsed.options.mode == cli::Mode::Note)
        return fib::runNoteCommand(parsed.options, argv[0]);
    return runWindows(argc, argv, parsed.options.speak);
}
