#include "centring.h"

#include "form.h"
#include "frameextents.h"
#include "twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

namespace platform {
namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What the centring of one window knows of its frame. It lives beside the window (a child
// object, made by the first centring) and watches it, to tell when the frame has arrived.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(Form &w) : QObject(&w), w_(w), everShown_(w.isVisible())
    {
        setObjectName(QStringLiteral("framePlacer"));
        w.installEventFilter(this);
    }

    static FramePlacer &of(Form &w)
    {
        auto *p = w.findChild<FramePlacer *>(QStringLiteral("framePlacer"), Qt::FindDirectChildrenOnly);
        return p ? *p : *new FramePlacer(w);
    }

    void centre()
    {
        const QMargins m = learnFrame();
        const qreal ratio = w_.devicePixelRatio();
        const QSizeF outer = QSizeF(w_.width() + (m.left() + m.right()) / ratio,
                                    w_.height() + (m.top() + m.bottom()) / ratio) *
                             kTwipsPerPixel;
        const QScreen *s = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
        const QSizeF screen = QSizeF(s->geometry().size()) * kTwipsPerPixel;
        const float left = float((screen.width() - outer.width()) / 2.0);
        const float top = float((screen.height() - outer.height()) / 2.0);
        move(left, top, m);
        if (guessed_)
            correctionPending_ = true;
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            everShown_ = true;
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
            // The one correction, when the frame that could not be learnt beforehand is there.
            if (correctionPending_ && w_.isVisible() && w_.frameGeometry().size() != w_.size()) {
                correctionPending_ = false;
                centre();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window manager's frame around the window, in device pixels. Before the window is first
    // shown this makes its native window and asks the window manager, which may take up to half a
    // second where the window manager is slow to answer.
    QMargins learnFrame()
    {
        guessed_ = false;
        w_.layout()->invalidate(); // the menu bar may have changed the window's height since
        w_.layout()->activate();
        const QRect frame = w_.frameGeometry(), inner = w_.geometry();
        if (everShown_ && frame.size() != inner.size()) {
            const QMargins seen(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                frame.bottom() - inner.bottom());
            const qreal ratio = w_.devicePixelRatio();
            if (ratio == 1 || !onX11())
                return seen * ratio;
            // Qt keeps the frame in whole layout pixels, which at this ratio rounds a 1-px edge; the
            // window manager's own figures are exact. While the window is withdrawn they read zero
            // (openbox writes zeros), so then the window manager is asked again.
            std::optional<QMargins> m = frameExtents(&w_);
            if (!m || m->isNull())
                m = requestFrameExtents(&w_);
            return m && !m->isNull() ? *m : seen * ratio;
        }
        if (w_.frameKind() != FrameKind::Titled)
            return {};
        // Not framed yet: learn the frame now rather than after the window is on screen.
        if (!w_.testAttribute(Qt::WA_WState_Created))
            w_.winId(); // makes the native window
        if (onX11()) {
            if (auto asked = requestFrameExtents(&w_))
                return *asked;
            guessed_ = true;
            return {};
        }
        const QMargins m = w_.windowHandle() ? w_.windowHandle()->frameMargins() : QMargins();
        guessed_ = m.isNull(); // some platforms make the frame only when the window is shown
        return m * w_.devicePixelRatio();
    }

    // One move of the window's outer top-left corner to (left, top) twips.
    void move(float left, float top, const QMargins &frame)
    {
        if (!onX11()) {
            w_.move(QPoint(pxF(left), pxF(top)));
            return;
        }
        // Place the client area inside the frame: an X11 window manager keeps a client where it is
        // put and builds the frame around it, so this is exact even before the frame exists. The
        // frame is measured in device pixels, so the corner is found on the device's grid and only
        // the client's corner is taken back to layout pixels.
        const qreal ratio = w_.devicePixelRatio();
        const auto device = [ratio](float twips) { return int(std::lround(twips / float(kTwipsPerPixel) * ratio)); };
        const QPoint client = QPoint(device(left), device(top)) + QPoint(frame.left(), frame.top());
        w_.setGeometry(QRect(QPoint(qRound(client.x() / ratio), qRound(client.y() / ratio)), w_.size()));
    }

    Form &w_;
    bool everShown_;
    bool guessed_ = false;
    bool correctionPending_ = false;
};

} // namespace

void centreOnScreen(Form &w) { FramePlacer::of(w).centre(); }

} // namespace platform
