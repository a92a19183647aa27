// The labels' line breaker on arbitrary text, in each font of the layouts (the program's face
// substitutions installed, the faces found through fontconfig), at any width from 1 px.
// Input: one byte choosing the font (its value modulo 7; with 0x80 set the text is read as
// UTF-16 little-endian, else as UTF-8), two bytes of width (little-endian, 1 to 512 px: the
// widest label is 482), then the text.
#include "fuzzsupport.h"

#include "platform/controls/fonts.h"
#include "platform/controls/linebreak.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <array>

namespace {

using platform::Bold, platform::Italic, platform::Regular, platform::Underline;
// The fonts the layouts give their labels.
constexpr std::array<platform::LayoutFont, 7> kLayoutFonts{{
    {platform::kSansSerif, 8.25, Bold},
    {platform::kSansSerif, 12, Bold | Italic},
    {platform::kSansSerif, 9.75, Bold | Italic},
    {platform::kSansSerif, 9.75, Bold | Underline},
    {platform::kSansSerif, 12, Bold},
    {platform::kSansSerif, 8.25, Regular},
    {platform::kScript, 24, Bold},
}};

// One memo of run widths for each font, for the whole run: it caches a pure function, and the
// checks below are what the target is for.
std::vector<platform::TextWidths> *widths = nullptr;

const QLatin1Char kBlank(' ');

qsizetype blanksAt(QStringView s, qsizetype pos)
{
    qsizetype n = 0;
    while (pos + n < s.size() && s.at(pos + n) == kBlank)
        ++n;
    return n;
}

QStringView chopBlanks(QStringView s)
{
    while (s.endsWith(kBlank))
        s.chop(1);
    return s;
}

// The width of a line as the breaker measures it: the sum of its runs of blanks and of
// non-blanks. No script joins letters across a blank, and the faces kern a few pairs with the
// space but only closer (space-A in Liberation Sans), so a line drawn whole is at most this wide.
qreal lineWidth(platform::TextWidths &tw, QStringView line)
{
    qreal width = 0;
    for (qsizetype begin = 0; begin < line.size();) {
        qsizetype end = begin;
        if (line[begin] == kBlank) {
            end += blanksAt(line, begin);
        } else if (end = line.indexOf(kBlank, begin); end == -1) {
            end = line.size();
        }
        width += tw.run(line.sliced(begin, end - begin));
        begin = end;
    }
    return width;
}

// The word that starts at `pos`, up to the next blank.
QStringView wordAt(QStringView s, qsizetype pos)
{
    const QStringView rest = s.mid(pos);
    const qsizetype blank = rest.indexOf(kBlank);
    return blank == -1 ? rest : rest.first(blank);
}

int graphemes(const QString &s)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString report(const QString &text, const QStringList &lines, platform::TextWidths &tw, qreal width)
{
    QString r = QStringLiteral("width %1, text %2\nlines (width, graphemes):").arg(width).arg(fuzz::shown(text));
    for (const QString &l : lines)
        r += QStringLiteral("\n  %1 (%2, %3)").arg(fuzz::shown(l)).arg(lineWidth(tw, l)).arg(graphemes(l));
    return r;
}

// Walks the text and the lines together. Between two lines the text holds a newline (the next
// paragraph's first line starts with its own blanks where they fit with its first word), a run of
// blanks (one is taken by the break, the rest start the next line where they fit with its first
// word), or nothing (a word wider than a line, broken between two characters). Widths are the
// breaker's own measure, the sum of a line's runs.
void checkLines(const QString &text, const QStringList &lines, platform::TextWidths &tw, qreal width)
{
    const auto expect = [&](bool ok, const char *what) {
        fuzz::check(ok, what, [&] { return report(text, lines, tw, width); });
    };
    const QStringView all(text);
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    qreal drawnBefore = -1; // the width of the line before without its trailing blanks, once measured
    expect(!lines.isEmpty(), "no line at all");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        qsizetype from = 0;
        const bool paragraphStart = i == 0 || (pos < text.size() && text.at(pos) == QLatin1Char('\n'));
        if (paragraphStart) {
            pos += i > 0;
            const qsizetype leading = blanksAt(all, pos), kept = blanksAt(line, 0);
            const QStringView word = wordAt(line, kept);
            expect(kept == leading || (kept == 0 && tw.run(all.mid(pos, leading)) + tw.run(word) > width),
                   "a paragraph's leading blanks dropped although they fit with its first word");
            pos += leading;
            from = kept;
        } else {
            const QStringView before = lines.at(i - 1);
            expect(pos < text.size(), "more lines than the text fills");
            if (text.at(pos) == kBlank) {
                const qsizetype run = blanksAt(all, pos);
                const qsizetype carried = blanksAt(line, 0);
                const QStringView word = wordAt(line, carried);
                expect(!before.isEmpty() && !before.endsWith(kBlank), "a line broken at blanks ends with a word");
                expect(!word.isEmpty(), "a line after a break at blanks starts with a word");
                expect(carried == run - 1 || carried == 0, "a break takes one blank of the run and carries the rest");
                expect(carried > 0 || run == 1 || tw.run(all.mid(pos + 1, run - 1)) + tw.run(word) > width,
                       "blanks dropped at a break although they fit with the word");
                if (drawnBefore < 0)
                    drawnBefore = lineWidth(tw, before);
                expect(drawnBefore + tw.run(all.mid(pos, run)) + tw.run(word) > width,
                       "a line broken before a word that fits on it");
                pos += run;
                from = carried;
            } else {
                expect(!before.isEmpty() && !line.isEmpty(), "an empty line inside a word");
                boundaries.setPosition(int(pos));
                expect(boundaries.isAtBoundary(), "a word broken inside a character");
            }
        }
        const qsizetype length = line.size() - from;
        expect(all.mid(pos, length) == line.mid(from), "a line is not the text in order");
        // Wider than the width only when it is one character of the text. Qt finds a character's
        // bounds in its context (a vowel sign may belong to the letter before it in the text and
        // not in a line of those two alone; a prepended mark takes the blank after it).
        const QStringView drawn = chopBlanks(line);
        boundaries.setPosition(int(pos));
        const bool oneCharacter = from == 0 && boundaries.toNextBoundary() >= pos + drawn.size();
        drawnBefore = oneCharacter ? -1 : lineWidth(tw, drawn);
        expect(oneCharacter || drawnBefore <= width, "a line wider than the width is more than one character");
        pos += length;
    }
    expect(pos == text.size(), "text left off the lines");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startGuiApplication(argc, argv);
    platform::installFontSubstitutions();
    widths = new std::vector<platform::TextWidths>;
    for (const platform::LayoutFont &font : kLayoutFonts)
        widths->emplace_back(QFontMetricsF(platform::toFont(font)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    platform::TextWidths &tw = (*widths)[(data[0] & 0x7F) % kLayoutFonts.size()];
    const qreal width = 1 + (data[1] | data[2] << 8) % 512;
    const QString text = fuzz::decoded(data + 3, data + size, data[0] & 0x80);
    checkLines(text, platform::breakLines(text, tw, width), tw, width);
    return 0;
}
