#pragma once
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace platform {

// Breaks text into lines no wider than `width`, the way the classic label control does: a line
// breaks at a run of blanks before the word that would not fit; one blank of that run is taken by
// the break and the rest start the next line, so a run of blanks can indent the next line. Blanks
// that start a line (those, or a paragraph's own) are dropped where they do not fit with its first
// word. A word wider than a whole line is broken between characters (never inside a character).
QStringList breakLines(const QString &text, const QFontMetricsF &fm, qreal width);

} // namespace platform
