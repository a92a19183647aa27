#include "fonts.h"

#include <cmath>

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QLatin1String(kSansSerif), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QLatin1String(kScript), QStringLiteral("Dancing Script"));
}

QFont toFont(const FontSpec &spec)
{
    QFont f(QString::fromLatin1(spec.face.data(), qsizetype(spec.face.size())));
    f.setPixelSize(int(std::lround(spec.points * 96.0 / 72.0)));
    f.setBold(spec.style & Bold);
    f.setItalic(spec.style & Italic);
    f.setUnderline(spec.style & Underline);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace platform
