#include "linebreak.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

struct Token {
    QString text;
    bool blank;
};

// Splits the word text[begin, end), wider than a line, into pieces that fit, between characters.
// The characters' bounds come from `chars`, which reads the whole text: Qt finds them in context
// (whether a vowel sign belongs to what precedes it depends on the script around it), so the
// word alone could have other bounds than the text it is part of.
QStringList splitWord(const QString &text, qsizetype begin, qsizetype end,
                      std::optional<QTextBoundaryFinder> &chars, const QFontMetricsF &fm, qreal width)
{
    QStringList pieces;
    if (!chars)
        chars.emplace(QTextBoundaryFinder::Grapheme, text);
    chars->setPosition(begin);
    qsizetype start = begin, lastFit = begin;
    for (qsizetype pos = begin; pos < end;) {
        const qsizetype next = chars->toNextBoundary();
        pos = next == -1 ? end : std::min(next, end);
        // A piece's first character goes on its line whatever its width.
        if (lastFit > start && fm.horizontalAdvance(text.mid(start, pos - start)) > width) {
            pieces.append(text.mid(start, lastFit - start));
            start = lastFit;
        }
        lastFit = pos;
    }
    pieces.append(text.mid(start, end - start));
    return pieces;
}

// The words and runs of blanks of the paragraph text[begin, end) in turn; a word too wide for a
// line becomes several words with no blanks between them.
QList<Token> tokenize(const QString &text, qsizetype begin, qsizetype end,
                      std::optional<QTextBoundaryFinder> &chars, const QFontMetricsF &fm, qreal width)
{
    QList<Token> tokens;
    qsizetype i = begin;
    while (i < end) {
        const bool blank = text.at(i) == QLatin1Char(' ');
        qsizetype j = i;
        while (j < end && (text.at(j) == QLatin1Char(' ')) == blank)
            ++j;
        const QString run = text.mid(i, j - i);
        if (blank || run.size() == 1 || fm.horizontalAdvance(run) <= width)
            tokens.append({run, blank});
        else
            for (const QString &piece : splitWord(text, i, j, chars, fm, width))
                tokens.append({piece, false});
        i = j;
    }
    return tokens;
}

} // namespace

QStringList breakLines(const QString &text, const QFontMetricsF &fm, qreal width)
{
    QStringList lines;
    std::optional<QTextBoundaryFinder> chars; // made when a word first needs splitting
    for (qsizetype begin = 0; begin <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        if (end == -1)
            end = text.size();
        QString line, pendingBlanks;
        bool lineHasWord = false;
        // Blanks that start a line (a paragraph's own, or those carried by a break) indent it
        // where they fit with its first word, and are dropped where they do not.
        const auto indented = [&](const QString &blanks, const QString &word) {
            const QString indentedWord = blanks + word;
            return blanks.isEmpty() || fm.horizontalAdvance(indentedWord) <= width ? indentedWord : word;
        };
        for (const Token &t : tokenize(text, begin, end, chars, fm, width)) {
            if (t.blank) {
                pendingBlanks = t.text;
                continue;
            }
            if (!lineHasWord) {
                line = indented(pendingBlanks, t.text);
            } else if (const QString candidate = line + pendingBlanks + t.text; fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
            } else {
                lines.append(line);
                line = indented(pendingBlanks.mid(1), t.text);
            }
            lineHasWord = true;
            pendingBlanks.clear();
        }
        lines.append(line + pendingBlanks);
        begin = end + 1;
    }
    return lines;
}

} // namespace platform
