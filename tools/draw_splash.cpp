// The publisher's logo on the about screen: a gloved hand fires a silver pistol on a brown
// wall, the smoke carries the year, the bullet has cracked the wall at the right, the name
// stands in big grey letters at the top and the slogan sits on a white banner at the bottom.
// The OK button covers about x 99..135, y 169..195, so nothing that matters is drawn there.
#include "pic.h"
#include "pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <vector>

namespace {

using Path = QPainterPath;
constexpr int W = 240, H = 240;
constexpr int kDrop = 8;

bool inside(const Path &p, int x, int y) { return p.contains(QPointF(x + 0.5, y + 0.5)); }

template <class F>
void forEachPixel(const Path &p, F f)
{
    const QRect box = p.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, W, H));
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (inside(p, x, y))
                f(x, y);
}

// The shape filled with a dither of two colours, or with one.
void fill(QImage &img, const Path &p, pic::Colour a, pic::Colour b, int level)
{
    forEachPixel(p, [&](int x, int y) { pic::plot(img, x, y, pic::pick(x, y, a, b, level)); });
}
void fill(QImage &img, const Path &p, pic::Colour c) { fill(img, p, c, c, 0); }

// The pixels of the shape that lie within (dx, dy) of its edge on that side: a shadow band
// along the bottom is band(.., 0, 3, ..), a highlight along the top band(.., 0, -2, ..).
void band(QImage &img, const Path &p, int dx, int dy, pic::Colour a, pic::Colour b, int level)
{
    forEachPixel(p, [&](int x, int y) {
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int s = 1; s <= steps; ++s)
            if (!inside(p, x + dx * s / steps, y + dy * s / steps)) {
                pic::plot(img, x, y, pic::pick(x, y, a, b, level));
                return;
            }
    });
}
void band(QImage &img, const Path &p, int dx, int dy, pic::Colour c) { band(img, p, dx, dy, c, c, 0); }

// A 1-px outline on the inside of the shape, so fill and outline always meet exactly.
void outline(QImage &img, const Path &p, pic::Colour c)
{
    forEachPixel(p, [&](int x, int y) {
        if (!inside(p, x - 1, y) || !inside(p, x + 1, y) || !inside(p, x, y - 1) || !inside(p, x, y + 1))
            pic::plot(img, x, y, c);
    });
}

Path poly(std::initializer_list<QPointF> pts)
{
    Path p;
    p.addPolygon(QPolygonF(QList<QPointF>(pts)));
    p.closeSubpath();
    return p;
}
Path rounded(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    Path p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}
Path ellipse(qreal cx, qreal cy, qreal rx, qreal ry)
{
    Path p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

// A piece of the white glove: white, a soft grey shadow along its lower edge, black outline.
void gloveShape(QImage &img, const Path &p)
{
    fill(img, p, pic::White);
    band(img, p, 0, 4, pic::White, pic::LightGrey, 8);
    band(img, p, 0, 2, pic::LightGrey);
    outline(img, p, pic::Black);
}

// Monochrome text mask: the glyphs' outlines, unhinted, filled without antialiasing, so every
// glyph is a hard-edged shape and the pixels are Qt's own filling of the font's design, whatever
// the font rasteriser and its hinting make of the same text.
QImage textMask(const QString &text, const QFont &font, int letterSpacing, QRect *bounds)
{
    QImage m(W, 80, QImage::Format_ARGB32);
    m.fill(Qt::transparent);
    QFont f = font;
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath outline;
    outline.addText(QPointF(4, 60), f, text);
    QPainter p(&m);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outline, Qt::black);
    p.end();
    QRect r;
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (qAlpha(m.pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    *bounds = r;
    return m;
}

// Blits a text mask so its inked box starts at (left, top); `put` gets every inked pixel.
template <class F>
void forEachInk(const QImage &mask, const QRect &bounds, int left, int top, F put)
{
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            if (qAlpha(mask.pixel(x, y)))
                put(x - bounds.left() + left, y - bounds.top() + top);
}

void drawText(QImage &img, const QString &text, const QFont &font, int spacing, int centreX, int top, pic::Colour c)
{
    QRect b;
    const QImage m = textMask(text, font, spacing, &b);
    forEachInk(m, b, centreX - b.width() / 2, top, [&](int x, int y) { pic::plot(img, x, y, c); });
}

// Big grey letters: light-grey face with a white top edge and a dark-grey lower edge, a 1-px
// black outline round each glyph and a dark-grey shadow falling down and right.
void titleLine(QImage &img, const QString &text, int top)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(35);
    f.setBold(true);
    QRect b;
    const QImage m = textMask(text, f, 1, &b);
    const int left = (W - b.width()) / 2;
    std::vector<char> ink(size_t(W * H), 0);
    forEachInk(m, b, left, top, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < W && y < H)
            ink[size_t(y * W + x)] = 1;
    });
    auto on = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && ink[size_t(y * W + x)]; };
    auto near = [&](int x, int y) {
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (on(x + i, y + j))
                    return true;
        return false;
    };
    const int y0 = std::max(0, top - 2), y1 = std::min(H - 1, top + b.height() + 5);
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < W; ++x) {
            if (on(x, y)) {
                pic::Colour c = pic::LightGrey;
                if (!on(x, y - 1) || !on(x - 1, y))
                    c = pic::White;
                else if (!on(x, y + 1) || !on(x + 1, y))
                    c = pic::DarkGrey;
                pic::plot(img, x, y, c);
            } else if (near(x, y)) {
                pic::plot(img, x, y, pic::Black);
            } else if (near(x - 2, y - 2) || near(x - 1, y - 1)) {
                pic::plot(img, x, y, pic::DarkGrey);
            }
        }
}

void drawGround(QImage &img)
{
    // Wall: dark red and olive in a checkerboard reads as brown; a rail, then a darker floor.
    pic::dither(img, QRect(0, 0, W, 180), pic::DarkRed, pic::DarkYellow, 8);
    for (int x = 0; x < W; ++x) {
        pic::plot(img, x, 180, pic::DarkYellow);
        pic::plot(img, x, 181, pic::DarkRed);
        pic::plot(img, x, 182, pic::Black);
    }
    pic::dither(img, QRect(0, 183, W, H - 183), pic::DarkRed, pic::Black, 6);
    const int seams[] = {192, 203, 216, 230};
    for (int i = 0; i < 4; ++i) {
        for (int x = 0; x < W; ++x)
            pic::plot(img, x, seams[i], pic::Black);
        for (int x = 17 + i * 29; x < W; x += 61)
            for (int y = (i ? seams[i - 1] : 183) + 1; y < seams[i]; ++y)
                pic::plot(img, x, y, pic::Black);
    }
}

void drawBulletHole(QImage &img, int cx, int cy)
{
    // Cracks first, so the chipped rim and the hole sit on top of their roots.
    struct Crack {
        double angle;
        int length, branchAt, branchLength;
        double branchTurn;
    };
    const Crack cracks[] = {{-0.15, 20, 9, 7, 0.7}, {0.55, 15, 7, 6, -0.6}, {1.35, 17, 8, 6, 0.6},
                            {2.2, 14, 6, 5, -0.7},  {2.95, 19, 10, 7, 0.6}, {3.7, 13, 6, 0, 0},
                            {4.45, 18, 8, 6, -0.6}, {5.3, 14, 7, 5, 0.7}};
    pic::Painter p(&img);
    p.pen(pic::Black);
    for (const Crack &c : cracks) {
        // Each crack wanders a little: three segments with small kinks.
        QPointF a(cx, cy);
        const double kinks[] = {0.0, 0.25, -0.2};
        for (int s = 0; s < 3; ++s) {
            const double ang = c.angle + kinks[s];
            const QPointF b = a + QPointF(std::cos(ang), std::sin(ang)) * (c.length / 3.0);
            p.drawLine(a, b);
            a = b;
        }
        if (c.branchLength) {
            const QPointF root = QPointF(cx, cy) + QPointF(std::cos(c.angle), std::sin(c.angle)) * c.branchAt;
            const double ang = c.angle + c.branchTurn;
            p.drawLine(root, root + QPointF(std::cos(ang), std::sin(ang)) * c.branchLength);
        }
    }
    p.end();
    const Path rim = poly({{cx - 7.0, cy - 3.0},
                           {cx - 4.0, cy - 7.0},
                           {cx + 1.0, cy - 8.0},
                           {cx + 6.0, cy - 6.0},
                           {cx + 8.0, cy - 1.0},
                           {cx + 7.0, cy + 5.0},
                           {cx + 2.0, cy + 8.0},
                           {cx - 4.0, cy + 7.0},
                           {cx - 8.0, cy + 3.0}});
    fill(img, rim, pic::DarkGrey);
    band(img, rim, 2, 2, pic::LightGrey);
    band(img, rim, -1, -1, pic::Black);
    const Path hole = poly({{cx - 5.0, cy - 2.0},
                            {cx - 2.0, cy - 5.0},
                            {cx + 2.0, cy - 5.0},
                            {cx + 5.0, cy - 2.0},
                            {cx + 5.0, cy + 3.0},
                            {cx + 1.0, cy + 5.0},
                            {cx - 3.0, cy + 5.0},
                            {cx - 5.0, cy + 2.0}});
    fill(img, hole, pic::Black);
}

// The hand and the pistol, drawn on a layer of their own so they can cast a shadow.
QImage drawHandAndGun()
{
    QImage img = pic::canvas(W, H, pic::Transparent);

    // Sleeve, coming in from the left edge.
    const Path sleeve = poly({{0, 124}, {31, 120}, {38, 164}, {0, 170}});
    fill(img, sleeve, pic::DarkBlue);
    band(img, sleeve, 0, -4, pic::DarkBlue, pic::Blue, 8);
    band(img, sleeve, 0, 5, pic::DarkBlue, pic::Black, 8);
    outline(img, sleeve, pic::Black);
    {
        // Two creases where the cloth bunches towards the wrist.
        pic::Painter p(&img);
        p.pen(pic::Black);
        p.drawLine(6, 140, 20, 137);
        p.drawLine(20, 137, 25, 139);
        p.drawLine(4, 154, 17, 152);
        p.pen(pic::Blue);
        p.drawLine(7, 141, 19, 138);
        p.drawLine(5, 155, 16, 153);
    }

    // Pistol grip (dark plastic panels), behind the hand.
    const Path grip = poly({{60, 112}, {91, 112}, {85, 158}, {83, 162}, {56, 162}, {54, 158}});
    fill(img, grip, pic::DarkGrey, pic::Black, 6);
    const Path base = poly({{53, 157}, {86, 157}, {85, 163}, {54, 163}});
    fill(img, base, pic::LightGrey);
    band(img, base, 0, 2, pic::DarkGrey);
    outline(img, base, pic::Black);
    outline(img, grip, pic::Black);

    // Trigger guard: a ring below the frame, open in the middle.
    Path guard = rounded(86, 113, 33, 19, 7);
    guard = guard.subtracted(rounded(91, 118, 23, 10, 4));
    fill(img, guard, pic::LightGrey);
    band(img, guard, 0, 2, pic::DarkGrey);
    band(img, guard, 0, -1, pic::White);
    outline(img, guard, pic::Black);
    const Path trigger = poly({{101, 117}, {105, 117}, {104, 122}, {102, 126}, {100, 126}, {101, 122}});
    fill(img, trigger, pic::DarkGrey);
    outline(img, trigger, pic::Black);

    // Frame under the slide, reaching to the muzzle.
    const Path frame = poly({{84, 110}, {154, 110}, {154, 115}, {150, 119}, {86, 119}});
    fill(img, frame, pic::LightGrey);
    band(img, frame, 0, 3, pic::LightGrey, pic::DarkGrey, 8);
    band(img, frame, 0, 1, pic::DarkGrey);
    outline(img, frame, pic::Black);

    // Hammer and sights.
    const Path hammer = poly({{51, 97}, {57, 95}, {62, 101}, {62, 107}, {56, 107}});
    fill(img, hammer, pic::DarkGrey);
    band(img, hammer, -2, -1, pic::LightGrey);
    outline(img, hammer, pic::Black);
    const Path frontSight = poly({{145, 99}, {147, 95}, {152, 95}, {152, 99}});
    fill(img, frontSight, pic::DarkGrey);
    outline(img, frontSight, pic::Black);
    const Path rearSight = poly({{62, 96}, {70, 96}, {70, 99}, {62, 99}});
    fill(img, rearSight, pic::DarkGrey);
    outline(img, rearSight, pic::Black);

    // Slide: polished metal, white highlight on top, dithered shadow below, the yellow stripe
    // running its whole length and grip serrations at the back.
    const Path slide = poly({{59, 98}, {153, 98}, {157, 102}, {157, 112}, {59, 112}});
    fill(img, slide, pic::LightGrey);
    band(img, slide, 0, -3, pic::White);
    band(img, slide, 0, 4, pic::LightGrey, pic::DarkGrey, 8);
    band(img, slide, 0, 2, pic::DarkGrey);
    for (int x = 63; x <= 155; ++x) {
        pic::plot(img, x, 104, pic::Yellow);
        pic::plot(img, x, 105, pic::Yellow);
        pic::plot(img, x, 106, pic::DarkYellow);
    }
    for (int x = 66; x <= 80; x += 3)
        for (int y = 100; y <= 103; ++y)
            pic::plot(img, x, y, pic::DarkGrey);
    outline(img, slide, pic::Black);
    for (int y = 103; y <= 108; ++y) // the bore at the muzzle
        pic::plot(img, 156, y, y >= 105 && y <= 107 ? pic::Black : pic::DarkGrey);
    pic::plot(img, 155, 106, pic::Black);

    // The glove: cuff, back of the hand, then fingers from the little one up to the one on
    // the trigger, and the thumb laid along the frame.
    const Path cuff = poly({{27, 118}, {46, 113}, {53, 160}, {33, 167}});
    gloveShape(img, cuff);
    for (int i = 0; i < 3; ++i) {
        pic::Painter p(&img);
        p.pen(pic::LightGrey);
        const int x = 35 + i * 5;
        p.drawLine(x, 120 - i, x + 4, 160 - i * 2);
    }
    // The thumb lies along the frame; the back of the hand covers its root.
    const Path thumb = rounded(56, 106, 35, 9, 4.5);
    gloveShape(img, thumb);
    {
        pic::Painter p(&img);
        p.pen(pic::LightGrey);
        p.drawLine(80, 108, 80, 112); // the thumb's knuckle
    }
    const Path backOfHand = ellipse(66, 135, 25, 23);
    gloveShape(img, backOfHand);
    {
        pic::Painter p(&img);
        p.pen(pic::LightGrey);
        p.drawLine(52, 134, 60, 132);
        p.drawLine(53, 140, 61, 139);
    }
    const Path fingers[] = {rounded(66, 143, 25, 9, 4.5), rounded(68, 135, 27, 9, 4.5), rounded(70, 127, 28, 9, 4.5),
                            rounded(74, 119, 27, 8, 4)};
    for (const Path &f : fingers)
        gloveShape(img, f);
    return img;
}

// Rising smoke: a chain of small puffs from the muzzle into a cloud that carries the year.
void drawSmoke(QImage &img)
{
    struct Puff {
        double x, y, rx, ry;
    };
    const Puff puffs[] = {
        {161, 100, 3, 3}, {165, 95, 4, 4}, {151, 85, 9, 8}, {147, 76, 7, 6}, {159, 71, 9, 6}, {176, 69, 10, 6},
        {192, 73, 8, 6},  {199, 82, 6, 6}, {190, 90, 8, 6}, {172, 92, 9, 5}, {157, 92, 7, 5}, {173, 81, 27, 10},
    };
    Path cloud;
    for (const Puff &p : puffs)
        cloud = cloud.united(ellipse(p.x, p.y, p.rx, p.ry));
    // Back puffs first, each with its own shadow and edge, so the cloud reads as lumps.
    for (const Puff &p : puffs) {
        const Path e = ellipse(p.x, p.y, p.rx, p.ry);
        fill(img, e, pic::LightGrey);
        if (&p == &puffs[std::size(puffs) - 1]) {
            // The front puff carries the year, so it keeps a plain face behind the letters.
            band(img, e, 0, 3, pic::LightGrey, pic::DarkGrey, 8);
        } else if (p.rx > 5) {
            fill(img, e.subtracted(ellipse(p.x - 3, p.y - 3, p.rx, p.ry)), pic::LightGrey, pic::DarkGrey, 8);
            fill(img, ellipse(p.x - p.rx * 0.4, p.y - p.ry * 0.45, p.rx * 0.3, p.ry * 0.25), pic::White);
        }
        if (p.rx < 20)
            outline(img, e, pic::DarkGrey);
    }
    outline(img, cloud, pic::Black);

    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    drawText(img, QStringLiteral("(C) 1993"), f, 0, 173, 77, pic::Black);
}

void drawFlash(QImage &img)
{
    // A short bright flash at the muzzle, under the smoke.
    const Path star = poly(
        {{158, 101}, {163, 103}, {169, 98}, {167, 104}, {176, 106}, {167, 108}, {170, 114}, {163, 110}, {158, 112}});
    fill(img, star, pic::Yellow);
    fill(img, poly({{158, 104}, {164, 105}, {166, 106}, {164, 108}, {158, 109}}), pic::White);
    outline(img, star, pic::Red);
}

void drawBanner(QImage &img)
{
    // Ribbon tails tucked behind the banner, with the fold in dark grey.
    const Path leftTail = poly({{1, 211}, {24, 211}, {24, 236}, {1, 236}, {8, 223.5}});
    const Path rightTail = poly({{215, 211}, {239, 211}, {232, 223.5}, {239, 236}, {215, 236}});
    for (const Path &t : {leftTail, rightTail}) {
        fill(img, t, pic::LightGrey);
        band(img, t, 0, 3, pic::LightGrey, pic::DarkGrey, 8);
        outline(img, t, pic::Black);
    }
    const Path leftFold = poly({{16, 229}, {24, 229}, {24, 236}});
    const Path rightFold = poly({{215, 229}, {223, 229}, {215, 236}});
    for (const Path &f : {leftFold, rightFold}) {
        fill(img, f, pic::DarkGrey);
        outline(img, f, pic::Black);
    }
    // A dark shadow under the band, then the white band with its black frame.
    fill(img, poly({{18, 204}, {224, 204}, {224, 232}, {18, 232}}), pic::Black, pic::DarkRed, 4);
    const Path ribbon = poly({{16, 201}, {224, 201}, {224, 230}, {16, 230}});
    fill(img, ribbon, pic::White);
    outline(img, ribbon, pic::Black);

    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    drawText(img, QStringLiteral("Software With A Bang!"), f, 0, 120, 210, pic::Black);
}

} // namespace

QImage pictures::splash()
{
    QImage img = pic::canvas(W, H, pic::DarkRed);
    drawGround(img);
    drawBulletHole(img, 217, 107 + kDrop);

    // The action is drawn on layers and dropped by kDrop rows (a whole Bayer period, so the
    // dither keeps its phase) to leave the title room.
    const QImage hand = drawHandAndGun();
    QImage air = pic::canvas(W, H, pic::Transparent);
    drawFlash(air);
    drawSmoke(air);
    auto at = [](const QImage &layer, int x, int y) {
        return y - kDrop >= 0 && y - kDrop < H && x >= 0 && x < W ? layer.pixel(x, y - kDrop) : 0u;
    };
    // The hand and pistol cast a soft dark shadow on the wall, down and to the right.
    for (int y = 0; y < 180; ++y)
        for (int x = 6; x < W; ++x)
            if (qAlpha(at(hand, x - 6, y - 5)))
                pic::plot(img, x, y, pic::pick(x, y, pic::DarkRed, pic::Black, 8));
    const QImage *layers[] = {&hand, &air};
    for (const QImage *layer : layers)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (const QRgb c = at(*layer, x, y); qAlpha(c))
                    img.setPixel(x, y, c);

    titleLine(img, QStringLiteral("QUILLMOOR"), 4);
    titleLine(img, QStringLiteral("SOFTWARE"), 39);
    drawBanner(img);
    return img;
}
