#include "pic.h"
#include "pictures.h"

#include <QFont>
#include <QPainterPath>
#include <QtGlobal>
#include <cmath>
#include <optional>

// The note template: a letter on lined paper. The note window shows it (less its last column)
// and lays its own text labels over it, so every word here is part of the picture, and the
// places below are the places those labels and the two small buttons are laid out against.
namespace {

constexpr int kWidth = 375, kHeight = 300;
constexpr int kRuledRows[] = {49, 89, 125, 160, 195, 224, 259}; // top row of each 2-px line

// Black-pixel extent of a white scratch image.
QRect inkBox(const QImage &img)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pic::colourAt(img, x, y) == pic::Black) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

QString span(const QRect &box)
{
    return QStringLiteral("x %1-%2, y %3-%4").arg(box.left()).arg(box.right()).arg(box.top()).arg(box.bottom());
}

// Copies only the black pixels of `ink`, so the paper, margin and lines show around the strokes.
void stamp(QImage &note, const QImage &ink, QPoint offset = {})
{
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (pic::colourAt(ink, x, y) == pic::Black)
                pic::plot(note, x + offset.x(), y + offset.y(), pic::Black);
}

void paperAndLines(QImage &note)
{
    pic::Painter p(&note);
    p.noPen();
    p.brush(pic::Red);
    p.drawRect(8, 0, 4, kHeight);
    // The ruled lines go on after the margin: they cross it in blue.
    p.brush(pic::Blue);
    for (int y : kRuledRows)
        p.drawRect(0, y, kWidth, 2);
}

// A noughts-and-crosses grid with one cross, scribbled in the corner beside the margin.
void doodle(QImage &note)
{
    pic::Painter p(&note);
    p.pen(pic::Black);
    p.drawLine(16, 0, 16, 16);
    p.drawLine(25, 0, 25, 16);
    p.drawLine(12, 3, 30, 3);
    p.drawLine(12, 12, 30, 12);
    p.drawLine(16, 3, 25, 12);
    p.drawLine(25, 3, 16, 12);
}

QImage headingInk(int pixelSize, double spacing)
{
    QImage ink = pic::canvas(kWidth, 60, pic::White);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    pic::Painter p(&ink);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    p.pen(pic::Black);
    p.drawText(10, 40, QStringLiteral("FROM THE DESK OF"));
    return ink;
}

// "FROM THE DESK OF": capitals exactly 10 px high, spaced so the heading spans `box`.
void heading(QImage &note, const QRect &box)
{
    std::optional<QImage> best;
    for (int size = 10; size <= 20 && !best; ++size) {
        if (inkBox(headingInk(size, 0)).height() != box.height())
            continue;
        for (double spacing = -1.0; spacing <= 1.0 && !best; spacing += 0.05) {
            QImage ink = headingInk(size, spacing);
            if (inkBox(ink).size() == box.size())
                best = ink;
        }
    }
    if (!best)
        throw pic::CannotDraw(
            QStringLiteral("no size and spacing of the heading font make it span %1").arg(span(box)).toStdString());
    stamp(note, *best, box.topLeft() - inkBox(*best).topLeft());
}

// The outline of `text` in the cursive hand, moved into [left, right) x [top, bottom). With a
// baseline, the parts above and below it are scaled apart, so the descenders can reach further
// down than the font's own; without one the word is scaled evenly.
QPainterPath fittedOutline(const QPainterPath &outline, double left, double right, double top, double bottom,
                           std::optional<double> baseline)
{
    const QRectF s = outline.boundingRect();
    const double sx = (right - left) / s.width();
    QPainterPath p = outline;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        double y;
        if (baseline) {
            y = e.y < 0 ? *baseline + e.y * (*baseline - top) / -s.top()
                        : *baseline + e.y * (bottom - *baseline) / s.bottom();
        } else {
            y = top + (e.y - s.top()) * (bottom - top) / s.height();
        }
        p.setElementPositionAt(i, left + (e.x - s.left()) * sx, y);
    }
    return p;
}

QImage scriptInk(const QPainterPath &outline)
{
    QImage ink = pic::canvas(kWidth, kHeight, pic::White);
    {
        pic::Painter p(&ink);
        p.noPen();
        p.brush(pic::Black);
        p.drawPath(outline);
    }
    // A broad nib: every stroke is doubled one pixel to the right, which gives the 2-px
    // downstrokes of a pen hand and keeps the thin joins thin.
    const QImage thin = ink;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 1; x < kWidth; ++x)
            if (pic::colourAt(thin, x - 1, y) == pic::Black)
                ink.setPixel(x, y, pic::rgb(pic::Black));
    return ink;
}

// A handwritten word whose black pixels span exactly `box`: the outline is nudged until the
// rasterised ink lands on the box edges.
QImage scriptWord(const QString &text, const QRect &box, std::optional<double> baseline = {})
{
    QFont f(QStringLiteral("Dancing Script"));
    f.setBold(true);
    f.setPixelSize(200);
    QPainterPath outline;
    outline.addText(0, 0, f, text);

    double l = box.left(), r = box.right() + 1, t = box.top(), b = box.bottom() + 1;
    QImage ink;
    for (int round = 0; round < 80; ++round) {
        ink = scriptInk(fittedOutline(outline, l, r, t, b, baseline));
        const QRect got = inkBox(ink);
        if (got == box)
            return ink;
        l += 0.3 * (box.left() - got.left());
        r += 0.3 * (box.right() - got.right());
        t += 0.3 * (box.top() - got.top());
        b += 0.3 * (box.bottom() - got.bottom());
    }
    throw pic::CannotDraw(QStringLiteral("\"%1\" does not fit its place: its ink spans %2 instead of %3")
                              .arg(text, span(inkBox(ink)), span(box))
                              .toStdString());
}

// The font's y drops its tail straight down through the last line, and its foot would land in
// the box of the signature label (from x 83, y 267), which is painted white over the template.
// So below the line the tail is drawn by hand: it swings down and back to the left under "el",
// thinning out as a quick pen does, and its two lowest rows lie left of that box.
void sweepTailOfY(QImage &ink)
{
    const QPoint at(66, 261); // the first row under the line
    // clang-format off
    static const QImage tail = pic::fromMap({
        "...........................0000",
        "..........................00000",
        ".........................00000.",
        ".......................000000..",
        "....................0000000....",
        "...............000000000.......",
        ".......0000000000..............",
        "000000000000...................",
    });
    // clang-format on
    const QRect below(at, QPoint(100, 268)); // under the line, between "l" and "Y"
    for (int x = below.left(); x <= below.right(); ++x) {
        const bool drawn = x - at.x() < tail.width() && pic::colourAt(tail, x - at.x(), 0) == pic::Black;
        if ((pic::colourAt(ink, x, at.y()) == pic::Black) != drawn)
            throw pic::CannotDraw("the y of \"Sincerely Yours,\" no longer leaves the line where its tail is drawn");
    }
    for (int y = below.top(); y <= below.bottom(); ++y)
        for (int x = below.left(); x <= below.right(); ++x)
            ink.setPixel(x, y, pic::rgb(pic::White));
    stamp(ink, tail, at);
}

// A little cartoon person waving from the bottom corner, standing over the margin; the
// legs run off the bottom of the paper.
const QImage &figure()
{
    // clang-format off
    static const QImage map = pic::fromMap({
        "....0...0...0..........",
        "...00..00..00..........",
        "0..000.000.000..0......",
        ".0000000000000000......",
        "..00000000000000.......",
        "..00.0.0.0.0.000.......",
        "..0...........0........",
        "..0...........0........",
        "..0..00...00..0........",
        ".00..00...00..00.......",
        ".00...........00.......",
        "..0.....0.....0........",
        "..0.0.......0.0........",
        "..00.0.....0.00........",
        "...0..00000..0.........",
        "...00.......00.........",
        "....00.....00..........",
        ".....0000000...........",
        ".......0.0.............",
        ".......0.0..........0..",
        "...00000000000.....00..",
        "..0...........000000.0.",
        ".00.....0.....0.......0",
        "0.0...........000000..0",
        "0.0.....0.....0....000.",
        "0.0...........0........",
        "0.0.....0.....0........",
        "0.0...........0........",
        "000.....0.....0........",
        "..0000000000000........",
        "....0..0.0..0..........",
        "....0..0.0..0..........",
        "....0..0.0..0..........",
        "....0..0.0..0..........",
    });
    // clang-format on
    return map;
}

} // namespace

QImage pictures::noteTemplate()
{
    QImage note = pic::canvas(kWidth, kHeight, pic::White);
    paperAndLines(note);
    doodle(note);
    heading(note, QRect(QPoint(35, 7), QPoint(167, 16)));
    {
        // Underlines the heading and runs on as the line to write a name on.
        pic::Painter p(&note);
        p.pen(pic::Black);
        p.drawLine(34, 18, 215, 18);
    }
    stamp(note, scriptWord(QStringLiteral("Dear"), QRect(QPoint(25, 27), QPoint(66, 47))));
    stamp(note, scriptWord(QStringLiteral("Please excuse"), QRect(QPoint(24, 65), QPoint(129, 85))));
    // Sits on the last line with its descenders hanging through it.
    QImage closing = scriptWord(QStringLiteral("Sincerely Yours,"), QRect(QPoint(23, 237), QPoint(159, 268)), 259.0);
    sweepTailOfY(closing);
    stamp(note, closing);
    stamp(note, figure(), QPoint(11, 266));
    return note;
}
