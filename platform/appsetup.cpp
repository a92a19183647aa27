#include "appsetup.h"

#include "colours.h"
#include "fonts.h"
#include "layout.h"

#include <QAccessible>
#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace platform {

namespace {
// A standard icon of a style, made from the style when it is first asked for a picture.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle *style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter *p, const QRect &r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // the style has these icons among its resources
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon &icon()
    {
        if (!made_ && style_)
            icon_ = style_->standardIcon(which_), made_ = true;
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool made_ = false;
};
} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

namespace {
// The threads of the start's slow steps; see prepareStart.
struct StartThreads {
    QString icon;
    std::thread fonts, picture;
    void start()
    {
        fonts = std::thread([] { FcInit(); });
        picture = std::thread([this] { readIconImage(icon); }); // finds and loads its image plugin
    }
    void join()
    {
        if (fonts.joinable())
            fonts.join();
        if (picture.joinable())
            picture.join();
    }
};
std::atomic<StartThreads *> startAfterFork{nullptr};

void afterForkInParent()
{
    if (StartThreads *threads = startAfterFork.exchange(nullptr))
        threads->start();
}
} // namespace

void prepareStart(const QString &iconResource)
{
    // Where no session bus runs, the bridge forks to start one, and a child forked while another
    // thread holds a lock (the allocator's, say) can hang before it gets to its exec. So the
    // threads start just after that fork, in this process, or once the bridge is made.
    static const bool armed = pthread_atfork(nullptr, afterForkInParent, nullptr) == 0;
    StartThreads threads{iconResource, {}, {}};
    if (armed)
        startAfterFork = &threads;
    QAccessible::isActive(); // the bridge is made at the first question
    if (!armed || startAfterFork.exchange(nullptr))
        threads.start();
    threads.join();
}

bool windowsPlaceable() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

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
QList<HeldMessage> *heldMessages = nullptr;
std::mutex heldLock; // Qt's threads may write too

void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(heldLock);
    if (type != QtFatalMsg) {
        heldMessages->append({type, context.file, context.function, context.category, context.line, text});
        return;
    }
    std::fprintf(stderr, "%s\n", noDisplayMessage);
    std::fflush(stderr);
    std::_Exit(1);
}
} // namespace

DisplayRequired::DisplayRequired(const char *message)
{
    noDisplayMessage = message;
    heldMessages = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

DisplayRequired::~DisplayRequired() { release(); }

void DisplayRequired::release()
{
    if (!heldMessages)
        return;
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

void setupApplication(QApplication &app)
{
    installFontSubstitutions();
    app.setStyle(new ProgramStyle);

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
    app.setPalette(pal);
    app.setFont(toFont(kRegularFont));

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
