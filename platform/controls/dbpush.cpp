#include "dbpush.h"

#include "accessible.h"
#include "fonts.h"
#include "pixelgrid.h"

#include <QPainter>
#include <QStyle>

namespace platform {
namespace {
constexpr int kGap = 3; // between picture and caption
}

DBPush::DBPush(QWidget *parent) : QAbstractButton(parent)
{
    setFont(toFont(kDefaultFont));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DBPush::setFaceColor(const QColor &c)
{
    face_ = c;
    update();
}
void DBPush::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}
void DBPush::setCaption(const QString &caption)
{
    setText(caption);
    nameByCaption(*this, caption);
}

void DBPush::setCaptionColor(const QColor &c)
{
    captionColor_ = c;
    update();
}
void DBPush::setArrangement(Arrangement a)
{
    arrangement_ = a;
    update();
}

QRect DBPush::pictureRect() const
{
    if (picture_.isNull())
        return {};
    const QSize ps = picture_.deviceIndependentSize().toSize();
    if (arrangement_ == Arrangement::PictureOverlap)
        return QRect(QPoint((width() - ps.width()) / 2, 1), ps);
    const int captionW = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + kGap;
    const int total = ps.width() + captionW;
    return QRect(QPoint((width() - total) / 2, (height() - ps.height()) / 2), ps);
}

QRect DBPush::captionRect() const
{
    if (text().isEmpty())
        return {};
    const QFontMetrics fm = fontMetrics();
    const QSize cs(fm.horizontalAdvance(text()), fm.height());
    if (arrangement_ == Arrangement::PictureOverlap) {
        // The caption's baseline three pixels above the lower edge, over the narrow chin of the
        // picture, where a picture drawn on a round ground leaves its corners free.
        const int top = height() - 3 - fm.ascent();
        return QRect(QPoint((width() - cs.width()) / 2, top), cs);
    }
    const QRect pr = pictureRect();
    const int left = pr.isNull() ? (width() - cs.width()) / 2 : pr.right() + 1 + kGap;
    return QRect(QPoint(left, (height() - cs.height()) / 2), cs);
}

void DBPush::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    p.fillRect(r, face_);

    // Classic bevel: black outline, then white light and grey shadow two pixels deep
    // (reversed to a flat shadow when pressed).
    const QColor shadow = kDarkGrey.colour();
    outline(p, r, Qt::black);
    const QRect in = r.adjusted(1, 1, -2, -2);
    if (down) {
        hLine(p, in.left(), in.right(), in.top(), shadow);
        vLine(p, in.left(), in.top(), in.bottom(), shadow);
    } else {
        for (int i = 0; i < 2; ++i) {
            hLine(p, in.left() + i, in.right() - i, in.top() + i, Qt::white);
            vLine(p, in.left() + i, in.top() + i, in.bottom() - i, Qt::white);
            hLine(p, in.left() + i, in.right() - i, in.bottom() - i, shadow);
            vLine(p, in.right() - i, in.top() + i, in.bottom() - i, shadow);
        }
    }

    const QPoint shift = down ? QPoint(1, 1) : QPoint(0, 0);
    p.setClipRect(r.adjusted(2, 2, -2, -2));
    if (!picture_.isNull())
        p.drawPixmap(pictureRect().topLeft() + shift, picture_);
    const QRect inner = r.adjusted(3, 3, -4, -4);
    QRect focus = inner;
    if (!text().isEmpty()) {
        const QColor ink = isEnabled() ? captionColor_ : kDarkGrey.colour();
        // The caption stands the design ascent below its box's top (fonts.h) and is cut at the box;
        // Qt's drawing into a box places it by the rasteriser and cuts only a line taller than it.
        const QRect cr = captionRect().translated(shift);
        const qreal rise = lineMetrics(font()).ascent - QFontMetricsF(font()).ascent();
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip;
        const auto caption = [&](const QRect &box) {
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            p.drawText(QRectF(box).translated(0, rise), flags, text());
            p.restore();
        };
        p.setFont(font());
        if (arrangement_ == Arrangement::PictureOverlap && !picture_.isNull()) {
            // A one-pixel ring of the face colour keeps the letters readable where they cross
            // the picture.
            p.setPen(face_);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx || dy)
                        caption(cr.translated(dx, dy));
        }
        p.setPen(ink);
        caption(cr);
        focus = cr.adjusted(-1, 0, 0, -1).intersected(inner);
    }
    // Over a picture that the caption overlaps, a dotted frame would cross both.
    if (hasFocus() && arrangement_ != Arrangement::PictureOverlap) {
        dottedRect(p, focus, Qt::black);
    }
}

} // namespace platform
