#pragma once
#include <QFont>
#include <string_view>

namespace platform {

enum FontStyle : unsigned { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

// A font of the layouts: face name, point size at 96 dots per inch, and style.
struct LayoutFont {
    std::string_view face;
    double points;
    unsigned style = Bold;
    constexpr bool operator==(const LayoutFont &) const = default;
};

inline constexpr std::string_view kSansSerif = "MS Sans Serif";
inline constexpr std::string_view kScript = "Script";

// Where a control's font is not given.
inline constexpr LayoutFont kDefaultFont{kSansSerif, 8.25, Bold};
// The dialog's, the note buttons' and the text boxes' plain face.
inline constexpr LayoutFont kRegularFont{kSansSerif, 8.25, Regular};

// Maps the layouts' face names to faces installed here: "MS Sans Serif" to Liberation Sans,
// "Script" to Dancing Script.
void installFontSubstitutions();

// The font itself. The size is turned into pixels here, so that the layouts keep their pixel
// metrics whatever DPI the screen reports.
QFont toFont(const LayoutFont &font);

// A font's vertical metrics in pixels from its design (the hhea table, scaled to its pixel size, to
// 1/64 px). Qt measures lines by the rasteriser instead, which under full hinting some Qt releases
// round to whole pixels and others do not; the program's lines and the boxes sized by them follow
// the design, so that they are alike on every release.
struct LineMetrics {
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0;
    qreal height() const { return ascent + descent; }
    qreal lineSpacing() const { return ascent + descent + leading; }
    // In whole pixels, each part rounded on its own.
    int wholeAscent() const { return qRound(ascent); }
    int wholeHeight() const { return qRound(ascent) + qRound(descent); }
};
LineMetrics lineMetrics(const QFont &font);

// One line's height in whole pixels: by the design, and by the rasteriser, as Qt sizes a caption.
int designLineHeight(const QFont &font);
int rasterLineHeight(const QFont &font);

} // namespace platform
