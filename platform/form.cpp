#include "form.h"

#include "frameextents.h"
#include "pixelgrid.h"
#include "trace.h"
#include "twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWindow>

namespace platform {

class Form::ClientArea : public QWidget {
public:
    ClientArea(Form *form, QSize size) : QWidget(form), form_(form)
    {
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), form_->back_);
        if (!form_->picture_.isNull())
            p.drawPixmap(0, 0, form_->picture_);
        if (form_->firstFramePending_) {
            form_->firstFramePending_ = false;
            qCDebug(lcPaint, "first frame: %s", qPrintable(form_->objectName()));
        }
    }

private:
    Form *form_;
};

namespace {
// Lets a menu bar put what follows a separator at its right end.
class MenuBarStyle : public QProxyStyle {
public:
    MenuBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};
} // namespace

Form::Form(FrameKind frame, int clientWidthTwips, int clientHeightTwips) : QWidget(nullptr), frame_(frame)
{
    Qt::WindowFlags flags = Qt::Window;
    if (frame == FrameKind::Titled)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    const int border = frame == FrameKind::Thin ? 1 : 0;
    layout->setContentsMargins(border, border, border, border);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new ClientArea(this, QSize(px(clientWidthTwips), px(clientHeightTwips)));
    layout->addWidget(client_);
    layout->activate();
}

QWidget *Form::client() const { return client_; }

QMenuBar *Form::menuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        auto *style = new MenuBarStyle;
        style->setParent(menuBar_);
        menuBar_->setStyle(style);
        static_cast<QVBoxLayout *>(layout())->setMenuBar(menuBar_);
        layout()->activate();
    }
    return menuBar_;
}

void Form::setBackColor(const QColor &c)
{
    back_ = c;
    client_->update();
}

void Form::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    client_->update();
    emit pictureChanged();
}

void Form::refresh()
{
    repaint();
    emit refreshed();
}

void Form::paintEvent(QPaintEvent *)
{
    if (frame_ != FrameKind::Thin)
        return;
    QPainter p(this);
    outline(p, rect(), Qt::black);
}

void Form::moveTwips(float left, float top)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        move(QPoint(pxF(left), pxF(top)));
        return;
    }
    if (!marginsKnown_)
        margins_ = currentFrameMargins();
    // Place the client area inside the frame: an X11 window manager keeps a client where it is
    // put and builds the frame around it, so this is exact even before the frame exists. The
    // frame is measured in device pixels, so the corner is found on the device's grid and only
    // the client's corner is taken back to layout pixels.
    const qreal ratio = devicePixelRatio();
    const auto device = [ratio](float twips) { return int(std::lround(twips / float(kTwipsPerPixel) * ratio)); };
    const QPoint client = QPoint(device(left), device(top)) + QPoint(margins_.left(), margins_.top());
    setGeometry(QRect(QPoint(qRound(client.x() / ratio), qRound(client.y() / ratio)), size()));
}

QMargins Form::currentFrameMargins()
{
    outerGuessed_ = false;
    layout()->invalidate(); // the menu bar may have changed the window's height since
    layout()->activate();
    const QRect frame = frameGeometry(), inner = geometry();
    if (everShown_ && frame.size() != inner.size()) {
        const QMargins seen(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                            frame.bottom() - inner.bottom());
        const qreal ratio = devicePixelRatio();
        if (ratio == 1 || QGuiApplication::platformName() != QLatin1String("xcb"))
            return seen * ratio;
        // Qt keeps the frame in whole layout pixels, which at this ratio rounds a 1-px edge; the
        // window manager's own figures are exact. While the window is withdrawn they read zero
        // (openbox writes zeros), so then the window manager is asked again.
        std::optional<QMargins> m = frameExtents(this);
        if (!m || m->isNull())
            m = requestFrameExtents(this);
        return m && !m->isNull() ? *m : seen * ratio;
    }
    if (frame_ != FrameKind::Titled)
        return {};
    // Not framed yet: learn the frame now rather than after the window is on screen.
    if (!testAttribute(Qt::WA_WState_Created))
        create();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto asked = requestFrameExtents(this))
            return *asked;
        outerGuessed_ = true; // no answer: corrected once the frame arrives
        return {};
    }
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    outerGuessed_ = m.isNull(); // some platforms make the frame only when the window is shown
    return m * devicePixelRatio();
}

QSizeF Form::outerSizeTwips()
{
    margins_ = currentFrameMargins();
    marginsKnown_ = true;
    const qreal ratio = devicePixelRatio();
    const QSizeF outer(width() + (margins_.left() + margins_.right()) / ratio,
                       height() + (margins_.top() + margins_.bottom()) / ratio);
    return outer * kTwipsPerPixel;
}

QSizeF Form::screenSizeTwips() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize size = s->geometry().size();
    return QSizeF(size.width() * kTwipsPerPixel, size.height() * kTwipsPerPixel);
}

void Form::checkFrameArrived()
{
    if (onFirstFrame_ && isVisible() && frameGeometry().size() != size()) {
        auto f = std::move(onFirstFrame_);
        onFirstFrame_ = nullptr;
        f();
    }
}

void Form::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    checkFrameArrived();
}

void Form::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    checkFrameArrived();
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    everShown_ = true;
    firstFramePending_ = true;
    checkFrameArrived();
}

void Form::closeEvent(QCloseEvent *e)
{
    e->ignore();
    if (!destroyed_)
        emit closeRequested();
}

void Form::destroyWindow()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    hide();
    destroy();
    emit windowDestroyed();
}

QImage Form::grabClient() { return client_->grab().toImage(); }

QImage Form::renderClient()
{
    QImage image(client_->size(), QImage::Format_RGB32);
    client_->render(&image);
    return image;
}

} // namespace platform
