#pragma once
// Small toolbox for drawing 16-colour pictures: every picture is drawn on an ARGB32 canvas
// in the exact colours of the standard palette, antialiasing off, then written as a 4-bit
// BMP (or, for the icon, a 4-bit ICO with an AND mask).
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace pic {

enum Colour : int {
    Black = 0,
    DarkRed,
    DarkGreen,
    DarkYellow,
    DarkBlue,
    DarkMagenta,
    DarkCyan,
    LightGrey,
    DarkGrey,
    Red,
    Green,
    Yellow,
    Blue,
    Magenta,
    Cyan,
    White,
    Transparent = -1, // icons only
};

QRgb rgb(Colour c);
QColor colour(Colour c);

// A canvas filled with one palette colour (or fully transparent for an icon).
QImage canvas(int width, int height, Colour fill);

// A painter on the canvas with antialiasing off, so every edge is a hard pixel edge.
struct Painter : QPainter {
    explicit Painter(QImage *image);
    void pen(Colour c, int width = 1);
    void noPen();
    void brush(Colour c);
    void noBrush();
};

// Builds a picture from a text pixel map: one character a pixel, a hex digit (0-9, a-f) is the
// palette index, '.' or ' ' is transparent (icons only).
QImage fromMap(std::initializer_list<const char *> rows);

// The colour of pixel (x, y) in an ordered (4x4 Bayer) dither of two colours: level 0 is all
// `a`, level 16 all `b`, level 8 a checkerboard. The pattern is fixed to the picture's pixel
// grid, so neighbouring areas of one mix join without a seam.
Colour pick(int x, int y, Colour a, Colour b, int level);

// Fills the pixels inside `area` with that dither.
void dither(QImage &image, const QPainterPath &area, Colour a, Colour b, int level);
void dither(QImage &image, const QRect &area, Colour a, Colour b, int level);

// Sets one pixel (clipped to the picture).
void plot(QImage &image, int x, int y, Colour c);

// The palette colour of a pixel; none where it is transparent or not a palette colour.
std::optional<Colour> colourAt(const QImage &image, int x, int y);

// Returns an empty string if every pixel is a palette colour (transparent allowed when
// `allowTransparent`), else a description of the first stray pixel.
QString checkPalette(const QImage &image, bool allowTransparent = false);

bool writeBmp4(const QImage &image, const QString &path, QString *error);
bool writeIco4(const QImage &image, const QString &path, QString *error);
// 32 bits a pixel with its alpha (a BITMAPV4HEADER with bit fields), which Qt reads itself, with
// no image plugin: an icon's picture for the program's own use.
bool writeBmp32(const QImage &image, const QString &path, QString *error);

// The picture `scale` times as large, each pixel a uniform scale x scale block (no smoothing),
// as ARGB32 so that transparency survives.
QImage enlarge(const QImage &image, int scale);

// A drawing throws this when the picture cannot be drawn as described (a word that does not
// fit its place, say); the picture tool names the picture and fails.
struct CannotDraw : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace pic
