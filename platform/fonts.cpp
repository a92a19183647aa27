#include "fonts.h"

#include <cmath>

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Script"), QStringLiteral("Dancing Script"));
}

QFont layoutFont(const QString &face, double points, unsigned style)
{
    QFont f(face);
    f.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    f.setBold(style & Bold);
    f.setItalic(style & Italic);
    f.setUnderline(style & Underline);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont defaultFont() { return layoutFont(QStringLiteral("MS Sans Serif"), 8.25, Bold); }

} // namespace platform
