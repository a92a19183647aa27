#pragma once
// Helpers shared by the suites: the project's test data and pictures, read from the source tree
// (the build compiles their folders in, so a suite also runs by hand).
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace testutil {

inline QString dataPath(const QString &name) { return QStringLiteral(FIB_TEST_DATA_DIR "/") + name; }
inline QString assetPath(const QString &name) { return QStringLiteral(FIB_ASSETS_DIR "/") + name; }

// The whole file; a file that is not there ends the suite, saying which.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(f.errorString()));
    return f.readAll();
}

inline QStringList readLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One control of tests/data/layouts.tsv: its window, name and kind as designed, its rectangle in
// pixels (a fraction rounded), its caption and tag exactly as designed.
struct LayoutRow {
    QString window, control, kind;
    QRect rect;
    QString caption, tag;
};
inline QList<LayoutRow> layoutRows()
{
    QList<LayoutRow> rows;
    for (const QString &line : readLines(dataPath(QStringLiteral("layouts.tsv")))) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 13)
            qFatal("layouts.tsv: a row of %d columns, not 13: %s", int(f.size()), qPrintable(line));
        rows.append({f[0], f[1], f[2], QRect(f[7].toInt(), f[8].toInt(), f[9].toInt(), qRound(f[10].toDouble())), f[11],
                     f[12]});
    }
    return rows;
}

// The picture as the program loads it, converted to 32-bit so pixels compare as RGB.
inline QImage loadAsset(const QString &name) { return QImage(assetPath(name)).convertToFormat(QImage::Format_ARGB32); }

// Facts of a BMP file's own header: bits per pixel, compression, and its 16-entry palette.
struct BmpHeader {
    int width = 0, height = 0, bitCount = 0, compression = -1;
    QList<QRgb> palette;
};
inline BmpHeader bmpHeader(const QString &name)
{
    const QByteArray b = readFile(assetPath(name));
    BmpHeader h;
    if (b.size() < 54 + 64 || !b.startsWith("BM"))
        return h;
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    h.width = int(u32(18));
    h.height = int(u32(22));
    h.bitCount = u16(28);
    h.compression = int(u32(30));
    for (int i = 0; i < 16; ++i) {
        const int at = 14 + 40 + 4 * i;
        h.palette.append(qRgb(uchar(b[at + 2]), uchar(b[at + 1]), uchar(b[at])));
    }
    return h;
}

inline const QList<QRgb> &standardPalette()
{
    static const QList<QRgb> p = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
                                  0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    static QList<QRgb> opaque;
    if (opaque.isEmpty())
        for (QRgb c : p)
            opaque.append(0xff000000 | c);
    return opaque;
}

// Number of pixels of `image` inside `r` that have colour `c` (opaque RGB).
inline int countColour(const QImage &image, const QRect &r, QRgb c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) | 0xff000000) == (c | 0xff000000);
    return n;
}

} // namespace testutil
