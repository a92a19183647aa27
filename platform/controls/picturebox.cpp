/*
 * Paints a pixmap that is either given outright or read from a resource when picture() is first
 * called; setting one discards the other.
 */
#include "picturebox.h"

#include "picture.h"
#include "pixelgrid.h"

#include <QPainter>

namespace platform {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    source_.clear();
    update();
}

void PictureBox::setPictureSource(const QString &resource)
{
    picture_ = QPixmap();
    source_ = resource;
    update();
}

const QPixmap &PictureBox::picture() const
{
    if (!source_.isEmpty()) {
        picture_ = readPicture(source_);
        // Cleared so that the resource is read once, even when the read yields a null pixmap.
        source_.clear();
    }
    return picture_;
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
    // Framed, the picture moves in by 1 pixel, so the frame does not cover its first row and
    // column.
    const int border = framed_ ? 1 : 0;
    p.drawPixmap(border, border, picture());
    if (framed_)
        outline(p, rect(), Qt::black);
}

} // namespace platform
