/*
 * Maps layout face names to substitute families and builds Qt fonts sized in pixels.
 */
#include "fonts.h"

#include <cmath>

namespace platform {

// Qt turns to a substitute only when the named family is missing.
void installFontSubstitutions()
{
    QFont::insertSubstitution(QLatin1String(kSansSerif), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QLatin1String(kScript), QStringLiteral("Dancing Script"));
}

QFont toFont(const LayoutFont &font)
{
    QFont f(QString::fromLatin1(font.face.data(), qsizetype(font.face.size())));
    // 8.25 points gives 8.25 * 96 / 72 = 11 pixels.
    f.setPixelSize(int(std::lround(font.points * 96.0 / 72.0)));
    f.setBold(font.style & Bold);
    f.setItalic(font.style & Italic);
    f.setUnderline(font.style & Underline);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace platform
