#include "centring.h"

#include "form.h"
#include "frameextents.h"
#include "twips.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <utility>

namespace platform {
namespace {

// fibwright.place: each centring, with the monitor and the frame it went by ("centred: <name> ...").
Q_LOGGING_CATEGORY(lcPlace, "fibwright.place", QtWarningMsg)

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

QString describe(const QMargins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

// What the centring of one window knows of its frame and of where the window was last seen. It
// lives beside the window (a child object, made when the window asks for its frame early or by
// its first centring, before the window is ever shown) and watches it: its hiding, and, where the
// window manager could not tell the frame beforehand, the X events that show the frame once the
// window is mapped.
class FramePlacer : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT // Qt 6.8's findChild looks a class up by its meta-object

public:
    explicit FramePlacer(Form &w) : QObject(&w), w_(w), everShown_(w.isVisible())
    {
        setObjectName(QStringLiteral("framePlacer"));
        w.installEventFilter(this);
    }
    ~FramePlacer() override { watch(false); }

    static FramePlacer *find(QWidget *w)
    {
        return w->findChild<FramePlacer *>(QStringLiteral("framePlacer"), Qt::FindDirectChildrenOnly);
    }

    static FramePlacer &of(Form &w)
    {
        FramePlacer *p = find(&w);
        return p ? *p : *new FramePlacer(w);
    }

    void askEarly()
    {
        if (requestsUnanswered())
            return;
        if (sendFrameRequest(&w_)) // makes the native window
            askedAt_ = std::chrono::steady_clock::now();
    }

    void centre()
    {
        const QScreen *s = monitor();
        monitor_ = s->geometry();
        ratio_ = s->devicePixelRatio();
        frame_ = learnFrame();
        place();
        qCDebug(lcPlace, "centred: %s on %s, frame %s%s", qPrintable(w_.objectName()), qPrintable(s->name()),
                qPrintable(describe(frame_)), confirmed_ ? "" : " (to be checked once mapped)");
        if (!confirmed_ && onX11())
            watch(true);
        correctionPending_ = !confirmed_ && !onX11();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Hide:
            hiddenAt_ = std::chrono::steady_clock::now();
            hiddenCentre_ = w_.frameGeometry().center();
            watch(false);
            break;
        case QEvent::Show:
            everShown_ = true;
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
        if (const std::optional<QMargins> m = frameFromEvent(&w_, eventType, message)) {
            watch(false);
            lastSeen_ = *m;
            // Moved once the toolkit has seen this event too.
            QMetaObject::invokeMethod(this, [this, m = *m] { correct(m); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // The monitor to centre on: the one holding the centre of the window the user is leaving (the
    // one hidden last: each command hides it just before it centres the next), else the primary
    // one, as at start or when that monitor has gone.
    const QScreen *monitor() const
    {
        const FramePlacer *left = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets()) {
            const FramePlacer *p = find(t);
            // NOLINTNEXTLINE(bugprone-unchecked-optional-access): `left` is always a placer hidden before
            if (p && p != this && p->hiddenAt_ && (!left || *p->hiddenAt_ > *left->hiddenAt_))
                left = p;
        }
        const QScreen *s = left ? QGuiApplication::screenAt(left->hiddenCentre_) : nullptr;
        return s ? s : QGuiApplication::primaryScreen();
    }

    // Whether some window's request for its frame already went unanswered: this window manager
    // does not answer, and asking again would only wait.
    static bool requestsUnanswered()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (const FramePlacer *p = find(t); p && p->requestUnanswered_)
                return true;
        return false;
    }

    // The frame the toolkit sees around the window, in device pixels.
    QMargins seenFrame() const
    {
        const QRect frame = w_.frameGeometry(), inner = w_.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom()) *
               w_.devicePixelRatio();
    }

    // The window manager's frame around the window, in device pixels, and whether the window
    // manager said so (confirmed_). Before the window is first shown this makes its native window
    // and asks the window manager, which may take up to half a second where the window manager is
    // slow to answer.
    QMargins learnFrame()
    {
        const auto askedAt = std::exchange(askedAt_, std::nullopt); // an early request counts only now
        confirmed_ = true;
        w_.layout()->invalidate(); // the menu bar may have changed the window's height since
        w_.layout()->activate();
        // Where the frame had to be seen once mapped, what was seen then counts, checked again
        // (below): Qt's own figure may still be a frame the window manager drew only for a moment
        // while it mapped the window (fluxbox, under load, around the frameless note).
        if (everShown_ && !lastSeen_ && w_.frameGeometry().size() != w_.size()) {
            const QMargins seen = seenFrame();
            if (qFuzzyCompare(ratio_, 1.0) || !onX11())
                return seen;
            // Qt keeps the frame in whole layout pixels, which at this ratio rounds a 1-px edge; the
            // window manager's own figures are exact. While the window is withdrawn they read zero
            // (openbox writes zeros), so then the window manager is asked again.
            std::optional<QMargins> m = frameExtents(&w_);
            if (!m || m->isNull())
                m = requestFrameExtents(&w_);
            return m && !m->isNull() ? *m : seen;
        }
        if (!onX11()) {
            if (w_.frameKind() != FrameKind::Titled)
                return {};
            if (!w_.testAttribute(Qt::WA_WState_Created))
                w_.winId();
            const QMargins m = w_.windowHandle() ? w_.windowHandle()->frameMargins() : QMargins();
            confirmed_ = !m.isNull(); // some platforms make the frame only when the window is shown
            return m * ratio_;
        }
        // Not framed yet: learn the frame now rather than after the window is on screen.
        if (!w_.testAttribute(Qt::WA_WState_Created))
            w_.winId(); // makes the native window
        if (askedAt) {
            if (auto answer = frameAnswer(&w_, *askedAt + kFrameAnswerWait))
                return *answer;
            requestUnanswered_ = true;
        } else if (w_.frameKind() == FrameKind::Titled && !lastSeen_ && !requestsUnanswered()) {
            if (auto asked = requestFrameExtents(&w_))
                return *asked;
            requestUnanswered_ = true;
        }
        // The window manager tells nothing beforehand (and may frame even a window that asks for
        // none): the frame it drew the last time, else none, checked once the window is mapped.
        confirmed_ = false;
        return lastSeen_.value_or(QMargins());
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
        // frame is measured in device pixels, so the corner is found on the device's grid and only
        // the client's corner is taken back to layout pixels (a monitor's corner is the same in both).
        const auto device = [this](float twips) { return int(std::lround(twips / float(kTwipsPerPixel) * ratio_)); };
        const QPoint client = QPoint(device(left), device(top)) + QPoint(frame_.left(), frame_.top());
        const QPoint at = origin + QPoint(qRound(client.x() / ratio_), qRound(client.y() / ratio_));
        w_.setGeometry(QRect(at, w_.size()));
    }

    void watch(bool on)
    {
        if (on == watching_)
            return;
        watching_ = on;
        if (on)
            qApp->installNativeEventFilter(this);
        else
            qApp->removeNativeEventFilter(this);
    }

    Form &w_;
    bool everShown_;
    QRect monitor_;
    qreal ratio_ = 1;
    QMargins frame_;                   // the frame the window was last placed by
    bool confirmed_ = true;            // that frame is the one the window manager said
    std::optional<QMargins> lastSeen_; // the frame seen once the window was mapped, last time
    bool requestUnanswered_ = false;
    std::optional<std::chrono::steady_clock::time_point> askedAt_; // a request for the frame is out
    bool watching_ = false;
    bool correctionPending_ = false;
    std::optional<std::chrono::steady_clock::time_point> hiddenAt_;
    QPoint hiddenCentre_;
};

} // namespace

void centreOnScreen(Form &w) { FramePlacer::of(w).centre(); }

void askFrameEarly(Form &w)
{
    if (onX11() && w.frameKind() == FrameKind::Titled)
        FramePlacer::of(w).askEarly();
}

} // namespace platform

#include "centring.moc"
