#pragma once
#include <QFont>
#include <QString>

namespace platform {

enum FontStyle : unsigned { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

// Maps the layouts' face names to faces installed here: "MS Sans Serif" to Liberation Sans,
// "Script" to Dancing Script.
void installFontSubstitutions();

// A font of the layouts: face name and point size at 96 dots per inch. The size is turned into
// pixels here, so that the layouts keep their pixel metrics whatever DPI the screen reports.
QFont layoutFont(const QString &face, double points, unsigned style = Bold);

// The layouts' default: MS Sans Serif 8.25 point bold.
QFont defaultFont();

} // namespace platform
