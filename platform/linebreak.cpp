#include "linebreak.h"

#include <QTextBoundaryFinder>

namespace platform {
namespace {

struct Token {
    QString text;
    bool blank;
};

// Splits a word wider than a line into pieces that fit, at grapheme boundaries.
QStringList splitWord(const QString &word, const QFontMetricsF &fm, qreal width)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    int start = 0, lastFit = 0;
    for (int pos = finder.toNextBoundary(); pos != -1; pos = finder.toNextBoundary()) {
        if (fm.horizontalAdvance(word.mid(start, pos - start)) > width && lastFit > start) {
            pieces.append(word.mid(start, lastFit - start));
            start = lastFit;
        }
        lastFit = pos;
    }
    pieces.append(word.mid(start));
    return pieces;
}

// Words and runs of blanks in turn; a word too wide for a line becomes several words with no
// blanks between them.
QList<Token> tokenize(const QString &paragraph, const QFontMetricsF &fm, qreal width)
{
    QList<Token> tokens;
    int i = 0;
    while (i < paragraph.size()) {
        const bool blank = paragraph.at(i) == QLatin1Char(' ');
        int j = i;
        while (j < paragraph.size() && (paragraph.at(j) == QLatin1Char(' ')) == blank)
            ++j;
        const QString text = paragraph.mid(i, j - i);
        if (blank || fm.horizontalAdvance(text) <= width)
            tokens.append({text, blank});
        else
            for (const QString &piece : splitWord(text, fm, width))
                tokens.append({piece, false});
        i = j;
    }
    return tokens;
}

} // namespace

QStringList breakLines(const QString &text, const QFontMetricsF &fm, qreal width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line, pendingBlanks;
        bool lineHasWord = false;
        for (const Token &t : tokenize(paragraph, fm, width)) {
            if (t.blank) {
                pendingBlanks = t.text;
                continue;
            }
            const QString candidate = line + pendingBlanks + t.text;
            if (!lineHasWord || fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
            } else {
                lines.append(line);
                line = pendingBlanks.mid(1) + t.text;
                if (fm.horizontalAdvance(line) > width)
                    line = t.text; // the carried blanks and the word do not fit together
            }
            lineHasWord = true;
            pendingBlanks.clear();
        }
        lines.append(line + pendingBlanks);
    }
    return lines;
}

} // namespace platform
