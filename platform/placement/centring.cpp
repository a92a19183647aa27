#include "centring.h"

#include "framechoice.h"
#include "frameextents.h"
#include "platform/core/twips.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {
namespace {

// fibwright.place (platform/core/trace.h lists the traces).
Q_LOGGING_CATEGORY(lcPlace, "fibwright.place", QtWarningMsg)

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString describe(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

QString describe(const std::optional<QMargins> &m) { return m ? describe(*m) : QStringLiteral("none"); }

class FramePlacer;

// What the centring of every window shares: the window manager's connection, whether it has left
// a request for a frame unanswered, and which window the user left last and where. One for the
// program, owned by the application.
class Desktop : public QObject {
public:
    static Desktop &get()
    {
        static QPointer<Desktop> desktop;
        if (!desktop)
            desktop = new Desktop;
        return *desktop;
    }

    FramePlacer &placerOf(QWidget &w, FrameKind frame);
    void forget(QWidget *w) { placers_.remove(w); }

    // A window went out of sight with its centre at `centre` (also as it is destroyed, when only
    // its QWidget part is left: so it is held as a QWidget).
    void hidden(QWidget *w, QPoint centre)
    {
        std::erase_if(hides_, [w](const Hide &h) { return h.window == w || !h.window; });
        hides_.push_back({w, centre});
    }

    // The centre of the window hidden last other than `w`, if any.
    std::optional<QPoint> leftLast(const QWidget *w) const
    {
        for (auto h = hides_.rbegin(); h != hides_.rend(); ++h)
            if (h->window && h->window != w)
                return h->centre;
        return std::nullopt;
    }

    const X11Frames x11;
    bool managerLeftUnanswered = false;

private:
    Desktop() : QObject(qApp) {}

    struct Hide {
        QPointer<QWidget> window;
        QPoint centre;
    };
    std::vector<Hide> hides_; // the last hide of each window, oldest first
    QHash<QWidget *, FramePlacer *> placers_;
};

// What the centring of one window knows of its frame and of where the window was left. It lives
// beside the window (a child object, made when the window asks for its frame early or by its first
// centring, before the window is ever shown) and watches it: its hiding and showing, and on X11 the
// events that show the frame once the window is mapped.
class FramePlacer : public QObject, public QAbstractNativeEventFilter {
public:
    FramePlacer(QWidget &w, FrameKind frame)
        : QObject(&w), w_(w), frameKind_(frame), choice_(frame == FrameKind::Titled), everShown_(w.isVisible())
    {
        w.installEventFilter(this);
    }
    ~FramePlacer() override
    {
        watching_ = awaitingMap_ = false;
        filterEvents();
        if (desktop_)
            desktop_->forget(&w_);
    }

    void askEarly()
    {
        if (desktop_->managerLeftUnanswered)
            return;
        if (desktop_->x11.sendRequest(&w_)) // makes the native window
            askedAt_ = std::chrono::steady_clock::now();
    }

    void centre()
    {
        const QScreen *s = monitor();
        monitor_ = s->geometry();
        ratio_ = s->devicePixelRatio();
        leftAt_.reset(); // it is shown where it is centred, not where it was
        frame_ = onX11() ? learnX11Frame() : learnFrame();
        place();
        qCDebug(lcPlace, "centred: %s on %s, frame %s", qPrintable(w_.objectName()), qPrintable(s->name()),
                qPrintable(describe(frame_)));
        // On X11 the frame the window really gets is looked at once it is mapped.
        watch(onX11());
        correctionPending_ = !confirmed_ && !onX11();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // What the window manager does to a mapped window (unmapping it to reparent it, say)
        // reaches the window as spontaneous show and hide events: only the program's own count.
        if ((e->type() == QEvent::Hide || e->type() == QEvent::Show) && e->spontaneous())
            return false;
        switch (e->type()) {
        case QEvent::Hide: {
            auto *w = static_cast<QWidget *>(o);
            desktop_->hidden(w, w->frameGeometry().center());
            leftAt_ = w->geometry();
            choice_.hidden();
            watch(false);
            awaitMap(false);
            break;
        }
        case QEvent::Show:
            everShown_ = true;
            awaitMap(onX11());
            // Shown while the program has the keyboard: in answer to the user's key or click in
            // another of its windows, which it has just hidden.
            activateOnMap_ = onX11() && QGuiApplication::applicationState() == Qt::ApplicationActive;
            // Shown again without being centred: where it was left. Some window managers put a
            // window they withdraw where its frame was (mutter and metacity), so that the toolkit
            // would map it a title bar higher each time.
            if (const auto at = std::exchange(leftAt_, std::nullopt); at && onX11() && w_.geometry() != *at) {
                w_.setGeometry(*at);
                qCDebug(lcPlace, "back where it was: %s", qPrintable(w_.objectName()));
            }
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
            // Where X events do not tell (other platforms), the toolkit's frame once it is there.
            if (correctionPending_ && w_.isVisible() && w_.frameGeometry().size() != w_.size()) {
                correctionPending_ = false;
                correct(seenFrame());
            }
            break;
        default:
            break;
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (awaitingMap_ && desktop_->x11.isMapping(&w_, eventType, message)) {
            awaitMap(false);
            // Once the toolkit has handled what came before and with the mapping.
            QMetaObject::invokeMethod(this, &FramePlacer::mapped, Qt::QueuedConnection);
        }
        if (watching_)
            if (const std::optional<FrameLook> look = desktop_->x11.look(&w_, eventType, message))
                seen(*look);
        return false;
    }

private:
    bool titled() const { return frameKind_ == FrameKind::Titled; }

    // What a look at the mapped window shows, and the centring again that it may call for.
    void seen(const FrameLook &look)
    {
        qCDebug(lcPlace, "looked: %s, extents %s, frame window %s: frame %s", qPrintable(w_.objectName()),
                qPrintable(describe(look.extents)), qPrintable(describe(look.frameWindow)),
                qPrintable(describe(frameOnceMapped(look))));
        if (const std::optional<QMargins> again = choice_.seen(look)) {
            watch(false); // no further look counts
            // Moved once the toolkit has seen this event too.
            QMetaObject::invokeMethod(this, [this, m = *again] { correct(m); }, Qt::QueuedConnection);
        }
    }

    // Once mapped. A window shown in answer to the user is activated: the window manager that
    // sees the window the user left go may give the focus to whatever lies beneath (a desktop
    // window, say) after it has focused this one, and with a later time than the user's key or
    // click, which this window's user time is, so that its own focusing of this one is refused by
    // the X server (xfwm4 with xfdesktop: 2 to 6 shows in 100). Asked to activate it once it is
    // mapped, the window manager does so with the latest time the program has seen. Where it
    // gives the focus elsewhere all the same (it saw the other window go only after that request),
    // the program has no window with the focus a moment later: then it asks once more, with a time
    // later than the window manager's own move.
    void mapped()
    {
        agreeOnPosition();
        if (!std::exchange(activateOnMap_, false) || anotherHasComeUp())
            return;
        w_.activateWindow();
        QTimer::singleShot(kFocusRecheck, this, [this] {
            if (!w_.isVisible() || QGuiApplication::focusWindow() || anotherHasComeUp())
                return;
            qCDebug(lcPlace, "activated again: %s, the keyboard went elsewhere", qPrintable(w_.objectName()));
            w_.activateWindow();
        });
    }

    // A window that has come up over this one meanwhile (the message over Main after a failed
    // print) keeps the keyboard: activating this one would put the keyboard behind it.
    bool anotherHasComeUp() const
    {
        const QWindow *modal = QGuiApplication::modalWindow();
        return modal && modal != w_.windowHandle();
    }

    // Long enough for a window manager to have given the focus and the program to have heard of
    // it (some 70 ms from the key here), short enough that the user has not gone on since.
    static constexpr std::chrono::milliseconds kFocusRecheck{300};

    // Qt reads a top-level window's position back from the X server as it handles the configure
    // event of the window's move, not when the move was made. A hidden window moved here is moved
    // on the server as it is shown, so that by the time Qt reads it back the window manager has put
    // the window into a frame of its own that it has not placed yet, and Qt takes that frame's
    // passing corner (0,0 or so) for the window's. A titled window is moved inside its frame once
    // more, which puts Qt right; a frameless one keeps the wrong place until the window manager
    // next says (seconds later, or never), and with it its accessible extents and whatever Qt
    // places beside it. Which of the two Qt reads turns on how long the window's earlier events
    // take to handle (a round trip more for each of its property changes, and openbox has placed
    // the frame by then), so it is not left to that. So once it is mapped, where the server has the window where it was put and
    // Qt believes otherwise, Qt is told (moving it where it already is; the window manager confirms).
    void agreeOnPosition()
    {
        QWindow *win = w_.windowHandle();
        const std::optional<QPoint> server = desktop_->x11.corner(&w_);
        if (!win || !server || !w_.isVisible())
            return;
        const QScreen *s = QGuiApplication::screenAt(w_.geometry().center());
        const QPoint origin = (s ? s : win->screen())->geometry().topLeft(); // the same in both pixels
        const QPointF offset = QPointF(*server - origin) / win->devicePixelRatio();
        const QPoint at = origin + QPoint(int(std::lround(offset.x())), int(std::lround(offset.y())));
        if (at != w_.geometry().topLeft() || win->position() == at)
            return;
        qCDebug(lcPlace, "told where it is: %s, at %d,%d, not %d,%d", qPrintable(w_.objectName()), at.x(), at.y(),
                win->position().x(), win->position().y());
        win->setPosition(at);
    }

    // The monitor to centre on: the one holding the centre of the window the user is leaving (the
    // one hidden last: each command hides it just before it centres the next), else the primary
    // one, as at start or when that monitor has gone.
    const QScreen *monitor() const
    {
        const std::optional<QPoint> left = desktop_->leftLast(&w_);
        const QScreen *s = left ? QGuiApplication::screenAt(*left) : nullptr;
        return s ? s : QGuiApplication::primaryScreen();
    }

    // The frame the toolkit sees around the window, in device pixels.
    QMargins seenFrame() const
    {
        const QRect frame = w_.frameGeometry(), inner = w_.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom()) *
               w_.devicePixelRatio();
    }

    void settleLayout()
    {
        w_.layout()->invalidate(); // the menu bar may have changed the window's height since
        w_.layout()->activate();
        if (!w_.testAttribute(Qt::WA_WState_Created))
            w_.winId(); // makes the native window
    }

    // The X11 window manager's frame around the window before it is mapped, in device pixels: what
    // was seen around it once mapped last time, else what the window manager answers (which may
    // take up to half a second where it is slow to answer), else none; looked at again once mapped.
    QMargins learnX11Frame()
    {
        const auto askedAt = std::exchange(askedAt_, std::nullopt); // an early request counts only now
        settleLayout();
        std::optional<QMargins> answer;
        if (askedAt || choice_.ask(desktop_->managerLeftUnanswered)) {
            answer = askedAt ? desktop_->x11.answer(&w_, *askedAt + X11Frames::kAnswerWait) : desktop_->x11.ask(&w_);
            if (!answer)
                desktop_->managerLeftUnanswered = true;
            qCDebug(lcPlace, "asked: %s, answer %s", qPrintable(w_.objectName()), qPrintable(describe(answer)));
        }
        return choice_.placeBy(answer);
    }

    // The frame elsewhere, where the toolkit knows it (confirmed_) or shows it once the window is.
    QMargins learnFrame()
    {
        confirmed_ = true;
        settleLayout();
        if (everShown_ && w_.frameGeometry().size() != w_.size())
            return seenFrame();
        if (!titled())
            return {};
        const QMargins m = w_.windowHandle() ? w_.windowHandle()->frameMargins() : QMargins();
        confirmed_ = !m.isNull(); // some platforms make the frame only when the window is shown
        return m * ratio_;
    }

    // Where the frame seen after mapping is not the one the window was placed by: centred once
    // more, on the same monitor.
    void correct(const QMargins &frame)
    {
        if (frame == frame_)
            return;
        frame_ = frame;
        place();
        qCDebug(lcPlace, "centred again: %s, frame %s seen once mapped", qPrintable(w_.objectName()),
                qPrintable(describe(frame_)));
    }

    // left = (monitor width - outer width) / 2 and top = (monitor height - outer height) / 2 in
    // twips, from the monitor's top-left corner.
    void place()
    {
        const QSizeF outer = QSizeF(w_.width() + (frame_.left() + frame_.right()) / ratio_,
                                    w_.height() + (frame_.top() + frame_.bottom()) / ratio_) *
                             kTwipsPerPixel;
        const QSizeF screen = QSizeF(monitor_.size()) * kTwipsPerPixel;
        const float left = float((screen.width() - outer.width()) / 2.0);
        const float top = float((screen.height() - outer.height()) / 2.0);
        move(left, top);
    }

    // One move of the window's outer top-left corner to (left, top) twips from the monitor's corner.
    void move(float left, float top)
    {
        const QPoint origin = monitor_.topLeft();
        if (!onX11()) {
            w_.move(origin + QPoint(pxF(left), pxF(top)));
            return;
        }
        // Place the client area inside the frame: an X11 window manager keeps a client where it is
        // put and builds the frame around it, so this is exact even before the frame exists. The
        // client's corner is worked out exactly and rounded to a layout pixel once (a monitor's
        // corner is the same in layout and device pixels).
        const QPointF client =
            QPointF(double(left), double(top)) / kTwipsPerPixel + QPointF(frame_.left(), frame_.top()) / ratio_;
        const QPoint at(int(std::lround(client.x())), int(std::lround(client.y())));
        w_.setGeometry(QRect(origin + at, w_.size()));
    }

    // The native events are filtered while the frame is looked at or the mapping awaited.
    void watch(bool on)
    {
        watching_ = on;
        filterEvents();
    }

    void awaitMap(bool on)
    {
        awaitingMap_ = on;
        filterEvents();
    }

    void filterEvents()
    {
        const bool on = watching_ || awaitingMap_;
        if (on == filtering_)
            return;
        filtering_ = on;
        if (!qApp)
            return;
        if (on)
            qApp->installNativeEventFilter(this);
        else
            qApp->removeNativeEventFilter(this);
    }

    QWidget &w_;
    const FrameKind frameKind_;
    FrameChoice choice_; // on X11: which frame the window is placed by
    QPointer<Desktop> desktop_ = &Desktop::get();
    bool everShown_;
    QRect monitor_;
    qreal ratio_ = 1;
    QMargins frame_; // the frame the window was last placed by
    bool confirmed_ = true; // elsewhere than X11: that frame is the one the toolkit knows
    std::optional<std::chrono::steady_clock::time_point> askedAt_; // a request for the frame is out
    std::optional<QRect> leftAt_; // where it was hidden, when it has not been centred since
    bool watching_ = false; // for the frame once mapped
    bool awaitingMap_ = false; // shown, and not mapped yet
    bool activateOnMap_ = false;
    bool filtering_ = false;
    bool correctionPending_ = false;
};

FramePlacer &Desktop::placerOf(QWidget &w, FrameKind frame)
{
    FramePlacer *&p = placers_[&w];
    if (!p)
        p = new FramePlacer(w, frame);
    return *p;
}

} // namespace

void centreOnScreen(QWidget &w, FrameKind frame) { Desktop::get().placerOf(w, frame).centre(); }

void askFrameEarly(QWidget &w, FrameKind frame)
{
    if (onX11() && frame == FrameKind::Titled)
        Desktop::get().placerOf(w, frame).askEarly();
}

bool windowsPlaceable() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace platform
