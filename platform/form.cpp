#include "form.h"

#include "appsetup.h"
#include "centring.h"
#include "fonts.h"
#include "pixelgrid.h"
#include "trace.h"
#include "twips.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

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
        const QPixmap &picture = form_->picture_;
        // An opaque picture hides the background colour wherever it lies: only what it leaves
        // uncovered is filled.
        QRegion ground(e->rect());
        if (!picture.isNull() && !picture.hasAlphaChannel())
            ground -= QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize());
        for (const QRect &r : ground)
            p.fillRect(r, palette().window());
        if (!picture.isNull())
            p.drawPixmap(0, 0, picture);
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
class MenuBarStyle : public ProgramStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return ProgramStyle::styleHint(hint, opt, w, ret);
    }
    // The bar measures an item's caption by the rasteriser's line height, which some Qt releases
    // round to whole pixels under full hinting; the font's own height keeps the bar's size alike.
    QSize sizeFromContents(ContentsType type, const QStyleOption *opt, const QSize &contents,
                           const QWidget *w) const override
    {
        QSize size = contents;
        if (type == CT_MenuBarItem && w && !size.isEmpty())
            size.setHeight(qCeil(lineMetrics(w->font()).height()));
        return ProgramStyle::sizeFromContents(type, opt, size, w);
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
    askFrameEarly(*this);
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
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, c);
    client_->setPalette(pal);
}

void Form::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    client_->update();
    emit pictureChanged();
}

void Form::refresh()
{
    // Only the client area: what else has changed since the last frame (the menu bar, a frame
    // drawn around the client area) was marked for an update and goes out in the same repaint,
    // which paints everything pending; what has not changed is not painted again.
    client_->repaint();
    emit refreshed();
}

void Form::paintEvent(QPaintEvent *)
{
    if (frame_ != FrameKind::Thin)
        return;
    QPainter p(this);
    outline(p, rect(), Qt::black);
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    firstFramePending_ = true;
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
