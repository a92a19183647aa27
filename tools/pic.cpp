/*
 * Draws on ARGB32 images in sixteen fixed colours and turns images into the bytes of BMP and ICO
 * files. The 4-bit writers first check that each pixel matches the palette, then build header,
 * colour table and pixel rows in memory, and open the target only once the whole file is ready, so
 * a stray pixel leaves an existing file untouched. The 32-bit writer takes any colours and skips
 * that check. Failures come back as false with the reason in `*error`, which therefore has to
 * point at a string.
 */
#include "pic.h"

#include <QFile>
#include <QtEndian>
#include <array>

namespace pic {
namespace {

// The position is the value of the matching Colour and also the index stored in the files, so the
// order here and in the enum must stay the same: entry 9 is Red, 0xffff0000.
constexpr std::array<QRgb, 16> kPalette = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

// Holds each threshold from 0 to 15 once, so a level of n picks the second colour in exactly n of
// every 16 cells.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Low byte first, as BMP and ICO files want it whatever the byte order of the host.
void put16(QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); }
void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// Writes the 40-byte header and the 64-byte colour table after it. `h` is the height field as
// stored, which for an icon is twice the picture's height.
void putInfoHeader(QByteArray &out, int w, int h, quint32 imageBytes)
{
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h));
    put16(out, 1);
    put16(out, 4);
    put32(out, 0); // BI_RGB
    put32(out, imageBytes);
    put32(out, 3780); // 96 dpi
    put32(out, 3780);
    put32(out, 16);
    put32(out, 0);
    // The table entries are blue, green, red and a zero byte, so the alpha of kPalette is dropped.
    for (QRgb c : kPalette) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
}

// Bottom-up rows of 4-bit indices, each row padded to 4 bytes.
bool putPixels(QByteArray &out, const QImage &image, QString *error)
{
    // Eight pixels fill 4 bytes, so rounding up to eights pads the row: a width of 9 gives (16 /
    // 8) * 4 = 8 bytes.
    const int rowBytes = ((image.width() + 7) / 8) * 4;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, 0);
        for (int x = 0; x < image.width(); ++x) {
            const std::optional<Colour> c = colourAt(image, x, y);
            // A fully transparent pixel also has no palette colour but is let through; a partly
            // transparent one is an error.
            if (!c && qAlpha(image.pixel(x, y)) != 0) {
                *error = QStringLiteral("pixel %1,%2 is not a palette colour").arg(x).arg(y);
                return false;
            }
            const int idx = c.value_or(Black); // under the AND mask of an icon
            // The left pixel of each pair goes in the high half of the byte: Red (9) then White
            // (15) give 0x9f.
            row[x / 2] = char(uchar(row[x / 2]) | (x % 2 ? idx : idx << 4));
        }
        out.append(row);
    }
    return true;
}

bool save(const QByteArray &data, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

// Transparent is -1 and has to be caught before it is used as an index.
QRgb rgb(Colour c) { return c == Transparent ? 0u : kPalette[size_t(c)]; }
QColor colour(Colour c) { return c == Transparent ? QColor(Qt::transparent) : QColor(kPalette[size_t(c)]); }

QImage canvas(int width, int height, Colour fill)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(rgb(fill));
    return img;
}

Painter::Painter(QImage *image) : QPainter(image) { setRenderHint(QPainter::Antialiasing, false); }
void Painter::pen(Colour c, int width)
{
    QPen p(colour(c), width);
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    setPen(p);
}
void Painter::noPen() { setPen(Qt::NoPen); }
void Painter::brush(Colour c) { setBrush(colour(c)); }
void Painter::noBrush() { setBrush(Qt::NoBrush); }

QImage fromMap(std::initializer_list<const char *> rows)
{
    // The longest row sets the width; shorter rows stay transparent on their right.
    int w = 0;
    for (const char *r : rows)
        w = std::max<int>(w, int(strlen(r)));
    QImage img = canvas(w, int(rows.size()), Transparent);
    int y = 0;
    for (const char *r : rows) {
        for (int x = 0; r[x]; ++x) {
            const char ch = r[x];
            int idx = -1;
            if (ch >= '0' && ch <= '9')
                idx = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                idx = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                idx = ch - 'A' + 10;
            // Any character that is not a hex digit leaves the canvas transparent at that place.
            if (idx >= 0)
                img.setPixel(x, y, rgb(Colour(idx)));
        }
        ++y;
    }
    return img;
}

// The masks repeat the table every 4 pixels. At (5, 2) the threshold is kBayer[2][1] = 11, so
// level 8 gives `a` and level 12 gives `b`.
Colour pick(int x, int y, Colour a, Colour b, int level) { return kBayer[y & 3][x & 3] < level ? b : a; }

void dither(QImage &image, const QPainterPath &area, Colour a, Colour b, int level)
{
    // Clipping to the picture keeps setPixel in range; the path is then tested at each pixel's
    // centre.
    const QRect box = area.boundingRect().toAlignedRect().intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (area.contains(QPointF(x + 0.5, y + 0.5)))
                image.setPixel(x, y, rgb(pick(x, y, a, b, level)));
}

void dither(QImage &image, const QRect &area, Colour a, Colour b, int level)
{
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            image.setPixel(x, y, rgb(pick(x, y, a, b, level)));
}

void plot(QImage &image, int x, int y, Colour c)
{
    if (image.rect().contains(x, y))
        image.setPixel(x, y, rgb(c));
}

std::optional<Colour> colourAt(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    // Only full opacity counts, so a half-transparent red is no palette colour even though its RGB
    // matches.
    if (qAlpha(p) != 255)
        return std::nullopt;
    for (size_t i = 0; i < kPalette.size(); ++i)
        if ((kPalette[i] & 0xffffff) == (p & 0xffffff))
            return Colour(i);
    return std::nullopt;
}

QString checkPalette(const QImage &image, bool allowTransparent)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!colourAt(image, x, y) && !(allowTransparent && qAlpha(image.pixel(x, y)) == 0))
                return QStringLiteral("pixel %1,%2 is #%3")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

bool writeBmp4(const QImage &image, const QString &path, QString *error)
{
    const QString stray = checkPalette(image);
    if (!stray.isEmpty()) {
        *error = stray;
        return false;
    }
    const quint32 rowBytes = quint32(((image.width() + 7) / 8) * 4);
    const quint32 imageBytes = rowBytes * quint32(image.height());
    // File header, info header and colour table: 14 + 40 + 64 = 118 bytes before the pixels.
    const quint32 offset = 14 + 40 + 16 * 4;
    QByteArray out;
    out.append("BM");
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, image.width(), image.height(), imageBytes);
    if (!putPixels(out, image, error))
        return false;
    return save(out, path, error);
}

bool writeIco4(const QImage &image, const QString &path, QString *error)
{
    const QString stray = checkPalette(image, true);
    if (!stray.isEmpty()) {
        *error = stray;
        return false;
    }
    const int w = image.width(), h = image.height();
    const quint32 xorBytes = quint32(((w + 7) / 8) * 4 * h);
    // One bit a pixel, padded to 4 bytes: a width of 48 gives (79 / 32) * 4 = 8 bytes.
    const quint32 andRow = quint32(((w + 31) / 32) * 4);
    const quint32 andBytes = andRow * quint32(h);
    QByteArray bmp;
    // The height is doubled because an icon's header counts the colour rows and the mask rows
    // together.
    putInfoHeader(bmp, w, h * 2, xorBytes + andBytes);
    if (!putPixels(bmp, image, error))
        return false;
    // The mask is bottom-up like the colours, and a set bit means transparent. The leftmost pixel
    // is the top bit: x = 10 sets 0x20 in byte 1.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(int(andRow), 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        bmp.append(row);
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    // Width and height get one byte each; 256 becomes 0, which is how the format writes that size.
    out.append(char(w)).append(char(h)).append(char(16)).append(char(0));
    put16(out, 1);
    put16(out, 4);
    put32(out, quint32(bmp.size()));
    // The image data follows the 6-byte directory header and its single 16-byte entry.
    put32(out, 22);
    out.append(bmp);
    return save(out, path, error);
}

bool writeBmp32(const QImage &image, const QString &path, QString *error)
{
    // Fixes the layout to one QRgb a pixel, which the scan line cast below relies on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    const quint32 imageBytes = quint32(w) * quint32(h) * 4;
    constexpr quint32 kV4Header = 108;
    const quint32 offset = 14 + kV4Header;
    QByteArray out;
    out.append("BM");
    put32(out, offset + imageBytes);
    put32(out, 0);
    put32(out, offset);
    put32(out, kV4Header);
    put32(out, quint32(w));
    put32(out, quint32(h));
    put16(out, 1);
    put16(out, 32);
    put32(out, 3); // BI_BITFIELDS: the masks below, alpha among them
    put32(out, imageBytes);
    put32(out, 3780); // 96 dpi
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    for (const quint32 mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        put32(out, mask);
    put32(out, 0x73524742); // LCS_sRGB
    // Completes the 108 bytes: 40 of basic fields, 16 of masks, 4 of colour space and these 48.
    out.append(QByteArray(36 + 12, 0)); // end points and gamma, unused with sRGB
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Four bytes a pixel need no row padding.
        for (int x = 0; x < w; ++x)
            put32(out, row[x]); // blue, green, red, alpha in the file
    }
    return save(out, path, error);
}

QImage enlarge(const QImage &image, int scale)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.width() * scale, src.height() * scale, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y / scale));
        QRgb *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Integer division repeats each source pixel: at scale 3, columns 6 to 8 all read column
        // 2. The scale must be at least 1.
        for (int x = 0; x < out.width(); ++x)
            row[x] = in[x / scale];
    }
    return out;
}

} // namespace pic
