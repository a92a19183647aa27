#pragma once
#include <QColor>
#include <QRect>

class QPainter;

namespace platform {

// Lines and frames one layout pixel wide, laid on the layout's pixel grid at any device pixel
// ratio. A 1-px pen is centred on its line, which at a ratio of 2 covers device pixels 2y-1 and
// 2y, half a layout pixel off the grid the pictures are drawn on; filled rectangles of whole
// layout pixels become whole blocks of device pixels. At a ratio of 1 each draws exactly the
// pixels of the pen it replaces.

// From (x1, y) to (x2, y) and from (x, y1) to (x, y2), both ends included.
void hLine(QPainter &p, int x1, int x2, int y, const QColor &c);
void vLine(QPainter &p, int x, int y1, int y2, const QColor &c);
// The outermost ring of pixels of r.
void outline(QPainter &p, const QRect &r, const QColor &c);
// A dotted outline through the corners of r (r's right and bottom edges included, as
// QPainter::drawRect(r) with a dotted pen): the dots of a 1-px dotted pen, drawn at one pixel a
// layout pixel and enlarged with the painter's scale like a picture.
void dottedRect(QPainter &p, const QRect &r, const QColor &c);

} // namespace platform
