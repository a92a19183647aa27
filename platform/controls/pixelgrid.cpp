#include "pixelgrid.h"

#include <QImage>
#include <QPainter>

namespace platform {

void hLine(QPainter &p, int x1, int x2, int y, const QColor &c)
{
    p.fillRect(QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y)), c);
}

void vLine(QPainter &p, int x, int y1, int y2, const QColor &c)
{
    p.fillRect(QRect(QPoint(x, std::min(y1, y2)), QPoint(x, std::max(y1, y2))), c);
}

void outline(QPainter &p, const QRect &r, const QColor &c)
{
    if (r.isEmpty())
        return;
    hLine(p, r.left(), r.right(), r.top(), c);
    hLine(p, r.left(), r.right(), r.bottom(), c);
    vLine(p, r.left(), r.top(), r.bottom(), c);
    vLine(p, r.right(), r.top(), r.bottom(), c);
}

void dottedRect(QPainter &p, const QRect &r, const QColor &c)
{
    if (r.width() < 0 || r.height() < 0)
        return;
    // The dash pattern runs along the outline from its first corner; Qt lays it on the device's
    // pixel grid, so it is drawn once on a grid of layout pixels.
    QImage dots(r.size() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    dots.fill(Qt::transparent);
    {
        QPainter d(&dots);
        d.setPen(QPen(c, 1, Qt::DotLine));
        d.drawRect(QRect(QPoint(0, 0), r.size()));
    }
    p.drawImage(r.topLeft(), dots);
}

} // namespace platform
