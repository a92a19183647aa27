#include "appsetup.h"

#include "platform/controls/fonts.h"
#include "platform/controls/programstyle.h"
#include "platform/core/colours.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>
#include <QToolTip>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include <fontconfig/fontconfig.h>

namespace platform {

FontconfigSetUp::FontconfigSetUp() : thread_([] { FcInit(); }) {}

FontconfigSetUp::~FontconfigSetUp() { join(); }

void FontconfigSetUp::join()
{
    if (thread_.joinable())
        thread_.join();
}

void prepareApplication()
{
    // X11 first (XWayland too), where the program places its own windows; a Wayland session
    // without XWayland natively, where the compositor places them. Without WAYLAND_DISPLAY there
    // is no Wayland session to try (and the Wayland library would say so on its own, beside the
    // program's one sentence).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
    QApplication::setDesktopSettingsAware(false);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

namespace {
// A message Qt wrote; the context's strings are the constants of the code that wrote it, so they
// outlive the wait.
struct HeldMessage {
    QtMsgType type;
    const char *file, *function, *category;
    int line;
    QString text;
    QMessageLogContext context() const { return {file, line, function, category}; }
};
QtMessageHandler previousHandler = nullptr;
const char *noDisplayMessage = nullptr;
const char *noWaylandPluginMessage = nullptr;
QList<HeldMessage> *heldMessages = nullptr;
std::mutex heldLock; // Qt's threads may write too

// Whether a Wayland session is there to be used (WAYLAND_DISPLAY) and Qt has no platform plugin
// for it, looked for where Qt looks for it (the application exists by the time a plugin is missed).
bool waylandPluginMissing()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    QStringList dirs;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH"))
        dirs << qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    for (const QString &path : QCoreApplication::libraryPaths())
        dirs << path + QStringLiteral("/platforms");
    for (const QString &dir : std::as_const(dirs))
        if (!QDir(dir).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return false;
    return true;
}

void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(heldLock);
    if (type != QtFatalMsg) {
        heldMessages->append({type, context.file, context.function, context.category, context.line, text});
        return;
    }
    std::fprintf(stderr, "%s\n", waylandPluginMissing() ? noWaylandPluginMessage : noDisplayMessage);
    std::fflush(stderr);
    std::_Exit(1);
}

// A display that takes the connection and never answers would hold the start inside Xlib for
// ever; opening a display that answers takes milliseconds, over a slow remote link a second or two.
constexpr auto kDisplayPatience = std::chrono::seconds(10);
std::mutex displayLock;
std::condition_variable displayOpened;
bool displayWaitOver = false;
std::thread displayWatch;

void watchDisplay()
{
    std::unique_lock lock(displayLock);
    if (displayOpened.wait_for(lock, kDisplayPatience, [] { return displayWaitOver; }))
        return;
    std::fprintf(stderr, "%s\n", noDisplayMessage);
    std::fflush(stderr);
    std::_Exit(1);
}
} // namespace

DisplayRequired::DisplayRequired(const char *message, const char *noWaylandPlugin)
{
    noDisplayMessage = message;
    noWaylandPluginMessage = noWaylandPlugin;
    heldMessages = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrEnd);
    displayWaitOver = false;
    displayWatch = std::thread(watchDisplay);
}

DisplayRequired::~DisplayRequired() { release(); }

void DisplayRequired::release()
{
    if (!heldMessages)
        return;
    {
        const std::lock_guard lock(displayLock);
        displayWaitOver = true;
    }
    displayOpened.notify_all();
    displayWatch.join();
    // A platform that opened without a screen (a frame buffer that is not there) has nowhere to
    // show a window either.
    if (qGuiApp && !QGuiApplication::primaryScreen())
        holdOrEnd(QtFatalMsg, {}, QString());
    qInstallMessageHandler(previousHandler);
    std::unique_lock lock(heldLock);
    const std::unique_ptr<QList<HeldMessage>> held(std::exchange(heldMessages, nullptr));
    lock.unlock();
    // Where X11 was tried first and Wayland opened (no X display in a Wayland session), what Qt
    // said of the X11 attempt is no news.
    const bool fellBack = qGuiApp && QGuiApplication::platformName() != QLatin1String("xcb");
    for (const HeldMessage &m : std::as_const(*held)) {
        const QLatin1String category(m.category ? m.category : "");
        if (fellBack && (category == QLatin1String("qt.qpa.xcb") ||
                         (category == QLatin1String("qt.qpa.plugin") && m.text.contains(QLatin1String("xcb")))))
            continue;
        qt_message_output(m.type, m.context(), m.text);
    }
}

void setupApplication(QApplication &)
{
    installFontSubstitutions();
    QApplication::setStyle(new ProgramStyle);

    const QColor grey = kLightGrey.colour(), darkGrey = kDarkGrey.colour();
    QPalette pal(grey);
    pal.setColor(QPalette::Window, grey);
    pal.setColor(QPalette::Button, grey);
    pal.setColor(QPalette::Base, kSystemWindow.colour());
    pal.setColor(QPalette::Text, kSystemWindowText.colour());
    pal.setColor(QPalette::WindowText, kSystemWindowText.colour());
    pal.setColor(QPalette::ButtonText, kSystemWindowText.colour());
    pal.setColor(QPalette::Highlight, Bgr{0x00800000}.colour());
    pal.setColor(QPalette::HighlightedText, kWhite.colour());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, darkGrey);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, darkGrey);
    pal.setColor(QPalette::Disabled, QPalette::Text, darkGrey);
    QApplication::setPalette(pal);
    QApplication::setFont(toFont(kRegularFont));

    // The tooltip panel: black text on light yellow with a thin black frame.
    QPalette tip = pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tip.setColor(group, QPalette::ToolTipBase, kTooltipYellow.colour());
        tip.setColor(group, QPalette::ToolTipText, kBlack.colour());
        tip.setColor(group, QPalette::Window, kTooltipYellow.colour());
        tip.setColor(group, QPalette::WindowText, kBlack.colour());
    }
    QToolTip::setPalette(tip);
    QToolTip::setFont(toFont(kRegularFont));
}

} // namespace platform
