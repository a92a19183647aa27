#include "fonts.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QtEndian>
#include <QtMath>

#include <cmath>

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QLatin1String(kSansSerif), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QLatin1String(kScript), QStringLiteral("Dancing Script"));
}

namespace {
// The installed face a layout's face name stands for (see installFontSubstitutions). A font that
// names the layout's face leaves the substitution to Qt, which then asks fontconfig for the whole
// sorted list of fallback faces (FcFontSort) as each font is first used: about 1 ms of the main
// window's first frame, for its two labels. Named by its installed face, a font is found at once;
// faces for characters it lacks are still looked for, when such a character is drawn.
QString installedFace(std::string_view face)
{
    return QFont::substitute(QString::fromLatin1(face.data(), qsizetype(face.size())));
}
} // namespace

QFont toFont(const LayoutFont &font)
{
    QFont f(installedFace(font.face));
    f.setPixelSize(int(std::lround(font.points * 96.0 / 72.0)));
    f.setBold(font.style & Bold);
    f.setItalic(font.style & Italic);
    f.setUnderline(font.style & Underline);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

LineMetrics lineMetrics(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
    const qreal unitsPerEm = raw.isValid() ? raw.unitsPerEm() : 0;
    if (hhea.size() < 10 || unitsPerEm <= 0) {
        const QFontMetricsF fm(font);
        return {fm.ascent(), fm.descent(), fm.leading()};
    }
    const auto field = [&](int offset) { return qFromBigEndian<qint16>(hhea.constData() + offset); };
    // Qt keeps metrics in 26.6 fixed point, a half rounded up; so do we, rounded alike.
    const qreal scale = raw.pixelSize() / unitsPerEm;
    const auto pixels = [scale](qreal units) { return std::floor(units * scale * 64 + 0.5) / 64; };
    return {pixels(field(4)), -pixels(field(6)), pixels(field(8))};
}

int designLineHeight(const QFont &font) { return qCeil(lineMetrics(font).height()); }

int rasterLineHeight(const QFont &font) { return qCeil(QFontMetricsF(font).height()); }

} // namespace platform
