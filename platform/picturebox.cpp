/*
 * Paints a stored picture at natural size over a filled background; each setter saves its value
 * and schedules a repaint.
 */
#include "picturebox.h"

#include "pixelgrid.h"

#include <QPainter>

namespace platform {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Qt then skips erasing the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

void PictureBox::setFramed(bool framed)
{
    framed_ = framed;
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int border = framed_ ? 1 : 0;
    p.drawPixmap(border, border, picture_);
    if (framed_)
        outline(p, rect(), Qt::black);
}

} // namespace platform
