#include "linebreak.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

const QLatin1Char kBlank(' ');

// Calls piece(begin, end, width) for each piece of the word text[begin, end), wider than a line,
// split between characters into the longest pieces that fit. The characters' bounds come from
// `chars`, which reads the whole text: Qt finds them in context (whether a vowel sign belongs to
// what precedes it depends on the script around it), so the word alone could have other bounds
// than the text it is part of.
template <class Piece>
void splitWord(const QString &text, qsizetype begin, qsizetype end, qreal wordWidth,
               std::optional<QTextBoundaryFinder> &chars, TextWidths &widths, qreal width, Piece &&piece)
{
    if (!chars)
        chars.emplace(QTextBoundaryFinder::Grapheme, text);
    chars->setPosition(begin);
    QVarLengthArray<qsizetype, 64> bounds{begin};
    while (bounds.last() < end) {
        const qsizetype next = chars->toNextBoundary();
        bounds.append(next == -1 ? end : std::min(next, end));
    }
    const qsizetype n = bounds.size() - 1;
    const QStringView all(text);
    // The first piece's length is guessed from the word's width, each next one's from the one
    // before; the search steps out from the guess, doubling, then halves, so that a good guess
    // costs two measures. It takes a piece to be at least as wide as any piece it starts with.
    qsizetype guess = std::max<qsizetype>(1, qsizetype(qreal(n) * width / wordWidth));
    for (qsizetype first = 0; first < n;) {
        const auto measure = [&](qsizetype last) {
            return widths.run(all.sliced(bounds[first], bounds[last] - bounds[first]));
        };
        // A piece's first character goes on its line whatever its width: the first `lo`
        // characters are taken (as wide as loWidth, -1 while not measured) and `hi` do not fit
        // (n + 1 while not known).
        qsizetype lo = first + 1, hi = n + 1;
        qreal loWidth = -1;
        const auto fits = [&](qsizetype last) {
            const qreal w = measure(last);
            if (w > width) {
                hi = last;
                return false;
            }
            lo = last;
            loWidth = w;
            return true;
        };
        if (const qsizetype start = std::min(first + guess, n); start > lo) {
            fits(start);
        } else if (loWidth = measure(lo); loWidth > width) {
            hi = lo + 1; // a character wider than a line is a piece of its own
        }
        if (hi > n) {
            // NOLINTNEXTLINE(bugprone-infinite-loop): fits() moves lo or hi
            for (qsizetype step = 1; hi > n && lo < n; step *= 2)
                fits(std::min(lo + step, n));
        } else {
            // NOLINTNEXTLINE(bugprone-infinite-loop): fits() moves lo or hi
            for (qsizetype step = 1; hi - step > lo && !fits(hi - step); step *= 2) {
            }
        }
        while (hi - lo > 1) // NOLINT(bugprone-infinite-loop): fits() moves lo or hi
            fits(lo + (hi - lo) / 2);
        if (loWidth < 0)
            loWidth = measure(lo);
        piece(bounds[first], bounds[lo], loWidth);
        guess = lo - first;
        first = lo;
    }
}

// Calls word(begin, end, width) for each word of the paragraph text[begin, end) in turn; a word
// too wide for a line comes as several words with no blanks between them.
template <class Word>
void forEachWord(const QString &text, qsizetype begin, qsizetype end, std::optional<QTextBoundaryFinder> &chars,
                 TextWidths &widths, qreal width, Word &&word)
{
    for (qsizetype i = begin; i < end;) {
        if (text.at(i) == kBlank) {
            ++i;
            continue;
        }
        qsizetype j = text.indexOf(kBlank, i);
        if (j == -1 || j > end)
            j = end;
        const qreal wordWidth = widths.run(QStringView(text).sliced(i, j - i));
        if (j - i == 1 || wordWidth <= width)
            word(i, j, wordWidth);
        else
            splitWord(text, i, j, wordWidth, chars, widths, width, word);
        i = j;
    }
}

} // namespace

QStringList breakLines(const QString &text, TextWidths &widths, qreal width)
{
    QStringList lines;
    std::optional<QTextBoundaryFinder> chars; // made when a word first needs splitting
    const QStringView all(text);
    for (qsizetype begin = 0; begin <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        if (end == -1)
            end = text.size();
        // The line is text[lineBegin, lineEnd), as wide as the sum of its runs.
        qsizetype lineBegin = begin, lineEnd = begin, previousEnd = begin;
        qreal lineWidth = 0;
        bool lineHasWord = false;
        forEachWord(text, begin, end, chars, widths, width,
                    [&](qsizetype wordBegin, qsizetype wordEnd, qreal wordWidth) {
            QStringView blanks = all.sliced(previousEnd, wordBegin - previousEnd);
            previousEnd = wordEnd;
            if (lineHasWord) {
                // The next piece of a split word (no blanks before it) is as long as fits on a
                // line alone: it starts one.
                if (const qreal candidate = lineWidth + widths.run(blanks) + wordWidth;
                    !blanks.isEmpty() && candidate <= width) {
                    lineWidth = candidate;
                    lineEnd = wordEnd;
                    return;
                }
                lines.append(all.sliced(lineBegin, lineEnd - lineBegin).toString());
                blanks = blanks.mid(1); // taken by the break
            }
            // Blanks that start a line (a paragraph's own, or those carried by a break) indent it
            // where they fit with its first word, and are dropped where they do not.
            const qreal indented = blanks.isEmpty() ? wordWidth : widths.run(blanks) + wordWidth;
            const bool indent = indented <= width;
            lineBegin = indent ? wordBegin - blanks.size() : wordBegin;
            lineWidth = indent ? indented : wordWidth;
            lineEnd = wordEnd;
            lineHasWord = true;
        });
        lines.append(all.sliced(lineBegin, end - lineBegin).toString());
        begin = end + 1;
    }
    return lines;
}

} // namespace platform
