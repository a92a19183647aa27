#pragma once
#include "textwidths.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace platform {

// Breaks text into lines no wider than `width`, the way the classic label control does: a line
// breaks at a run of blanks before the word that would not fit; one blank of that run is taken by
// the break and the rest start the next line, so a run of blanks can indent the next line. Blanks
// that start a line (those, or a paragraph's own) are dropped where they do not fit with its first
// word. A word wider than a whole line is broken between characters (never inside a character).
// A line is as wide as the sum of its runs of blanks and of non-blanks, each shaped alone, as
// `widths` measures them: the caller keeps those for as long as it likes (a label for one break).
QStringList breakLines(const QString &text, TextWidths &widths, qreal width);

} // namespace platform
