#pragma once
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace platform {

// The widths of a font's runs of text (words, pieces of words, runs of blanks), each shaped once:
// shaping is what measuring costs, and a break measures the same runs again and again (the blank
// between two words, a word tried on one line and put on the next).
class TextWidths {
public:
    explicit TextWidths(const QFontMetricsF &fm) : fm_(fm) {}

    // The width of `run` shaped alone.
    qreal run(QStringView run);

private:
    // Enough for every caption of the program many times over; beyond it the memo starts again.
    static constexpr qsizetype kMaxEntries = 50'000;

    QFontMetricsF fm_;
    // The keys are views of keys_, so that looking a run up makes no string.
    QHash<QStringView, qreal> widths_;
    QList<QString> keys_;
};

} // namespace platform
