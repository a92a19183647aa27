/*
 * Tests unit conversion, colour order, line breaking, font metrics, text box limits and the check
 * of screen scaling variables. Most tests come as a pair: a data function fills a table of inputs
 * and expected results, and the test of the same name runs once for each row. The conversion and
 * fitting tests call plain functions, while the label and text box tests build real widgets and
 * drive them through setters, key strokes, the clipboard and events. The last test changes the
 * process environment, so it puts the variable back, and it starts the real program to see it
 * refuse a bad value.
 */
#include "platform/controls/fonts.h"
#include "platform/controls/label.h"
#include "platform/controls/linebreak.h"
#include "platform/controls/textbox.h"
#include "platform/core/colours.h"
#include "platform/core/twips.h"
#include "platform/start/scaling.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QtTest>

// Qt Test finds the private slots through the meta-object and pairs them by name: `x_data` fills
// the table for `x` and is not run as a test itself. Renaming one of a pair without the other
// leaves the test without its rows, and its QFETCH then fails.
class tst_platform : public QObject {
    Q_OBJECT
private slots:
    void twips_data();
    void twips();
    void colours();
    void breakLines_data();
    void breakLines();
    void labelMeasuresInItsNewFont();
    void lineMetricsOfTheDesign_data();
    void lineMetricsOfTheDesign();
    void labelLinePitch();
    void fitted_data();
    void fitted();
    void fittingInPlaceOfTheSelection_data();
    void fittingInPlaceOfTheSelection();
    void fullBoxRefusesTyping_data();
    void fullBoxRefusesTyping();
    void pasteInsertsWhatFits_data();
    void pasteInsertsWhatFits();
    void inputMethodCommitInsertsWhatFits();
    void programTextKeptWhole();
    void sizesNoScreenHasRefused_data();
    void sizesNoScreenHasRefused();
};

void tst_platform::twips_data()
{
    // The rows follow from 15 twips to a pixel. 400 / 15 is 26.67 and must give 27, so cutting off
    // the fraction would fail here, and 3630 / 15 is exactly 242. Negative positions keep their
    // sign.
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("one pixel") << 15 << 1;
    QTest::newRow("one left of the edge") << -15 << -1;
    QTest::newRow("two left") << -30 << -2;
    QTest::newRow("fraction rounds") << 400 << 27;
    QTest::newRow("main width") << 3630 << 242;
}

void tst_platform::twips()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(platform::px(twips), pixels);
}

void tst_platform::colours()
{
    // The lowest byte is red and the highest of the three is blue, the reverse of QColor's
    // argument order. 0x00C0FFFF therefore has red 0xFF, green 0xFF and blue 0xC0, which is 192.
    QCOMPARE(platform::Bgr{0x00FF0000}.colour(), QColor(0, 0, 255));
    QCOMPARE(platform::Bgr{0x000000FF}.colour(), QColor(255, 0, 0));
    QCOMPARE(platform::Bgr{0x00C0FFFF}.colour(), QColor(255, 255, 192));
    QCOMPARE(platform::Bgr{0x00404080}.colour(), QColor(0x80, 0x40, 0x40));
}

void tst_platform::breakLines_data()
{
    // Widths count 7 px to a character: 30 holds four (28 px), 45 holds six (42 px) and 50 holds
    // seven (49 px). In "aaa    bbb" the break takes one of the four blanks, and the other three
    // with "bbb" make six characters, which just fit in 45.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "As, Uh...........Ooops!" << 400 << QStringList{"As, Uh...........Ooops!"};
    QTest::newRow("single blank taken by the break") << "aaa bbb" << 30 << QStringList{"aaa", "bbb"};
    QTest::newRow("rest of a blank run starts the next line") << "aaa    bbb" << 45 << QStringList{"aaa", "   bbb"};
    QTest::newRow("carried blanks dropped when they cannot fit")
        << "aaa          bbbbbb" << 45 << QStringList{"aaa", "bbbbbb"};
    QTest::newRow("leading blanks indent the first line") << "   bbb ccc" << 45 << QStringList{"   bbb", "ccc"};
    QTest::newRow("leading blanks dropped when they cannot fit") << "    bbbbbb" << 45 << QStringList{"bbbbbb"};
    QTest::newRow("word wider than a line broken between letters")
        << "abcdefghij" << 30 << QStringList{"abcd", "efgh", "ij"};
    // Empty text still gives one line, an empty one, and not an empty list.
    QTest::newRow("empty") << "" << 30 << QStringList{""};
    QTest::newRow("long word cut into the longest pieces that fit")
        << "abcdefghijklmnopqrst" << 50 << QStringList{"abcdefg", "hijklmn", "opqrst"};
    QTest::newRow("one character a line") << "abc" << 7 << QStringList{"a", "b", "c"};
    // At least one character goes on a line even when it is too wide for it. Without that rule the
    // breaking would make no progress on such text.
    QTest::newRow("a character wider than the line still gets one") << "abc" << 3 << QStringList{"a", "b", "c"};
    // Each letter here is an "e" followed by a combining accent, two code units drawn as one
    // character. 14 px holds two such characters, so a break must fall between pairs and must not
    // part an accent from its letter.
    QTest::newRow("never inside a character")
        << "e\u0301e\u0301e\u0301" << 14 << QStringList{"e\u0301e\u0301", "e\u0301"};
    QTest::newRow("a word after the last piece of a broken one")
        << "abcdefghij k" << 30 << QStringList{"abcd", "efgh", "ij k"};
}

void tst_platform::breakLines()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    // A monospaced face makes the widths in the rows exact: 7 px a character at 12 px.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    const QFontMetricsF fm(mono);
    const qreal ch = fm.horizontalAdvance(QLatin1Char('a'));
    platform::TextWidths widths(fm);
    // The row's width is scaled by the real advance of "a", so the rows hold even where the face
    // does not measure exactly 7 px. With an advance of 7.2, a width of 30 becomes about 30.9 and
    // still holds four characters.
    QCOMPARE(platform::breakLines(text, widths, width * ch / 7.0), lines);
}

// The label keeps the widths of what it has measured: a new font must not break with the old ones.
void tst_platform::labelMeasuresInItsNewFont()
{
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPixelSize(12);
    platform::Label label(nullptr);
    label.setFont(mono);
    // The label's width is a whole number of pixels, so the text's width is rounded up; rounded
    // down, the caption could miss fitting by a fraction and break at the first check.
    label.resize(qCeil(QFontMetricsF(mono).horizontalAdvance(QStringLiteral("aaa bbb"))), 40);
    label.setCaption(QStringLiteral("aaa bbb"));
    QCOMPARE(label.lines(), QStringList{"aaa bbb"});
    mono.setPixelSize(24);
    // The caption is not set again, so the new font alone must cause the new breaks. At twice the
    // size the seven characters need about twice the label's width, while three of them still fit.
    label.setFont(mono);
    QCOMPARE(label.lines(), (QStringList{"aaa", "bbb"}));
}

// What Qt 6.4 measured for the layouts' fonts on Debian 12 with full hinting, where the line
// pitch and the baselines of every window were first drawn. Qt 6.8 rounds its own measure of the
// same fonts to whole pixels (10, 2 for the default font); the layouts must not follow it.
void tst_platform::lineMetricsOfTheDesign_data()
{
    QTest::addColumn<double>("points");
    // The style is carried as a plain unsigned number because it can combine flags, as Bold |
    // Italic does.
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<bool>("script");
    QTest::addColumn<double>("ascent");
    QTest::addColumn<double>("descent");
    QTest::addColumn<double>("leading");
    using platform::Bold, platform::Italic, platform::Regular;
    QTest::newRow("default 8.25 pt bold") << 8.25 << unsigned(Bold) << false << 9.953125 << 2.328125 << 0.359375;
    QTest::newRow("regular 8.25 pt") << 8.25 << unsigned(Regular) << false << 9.953125 << 2.328125 << 0.359375;
    QTest::newRow("9.75 pt bold italic") << 9.75 << unsigned(Bold | Italic) << false << 11.765625 << 2.75 << 0.421875;
    QTest::newRow("12 pt bold italic") << 12.0 << unsigned(Bold | Italic) << false << 14.484375 << 3.390625 << 0.53125;
    QTest::newRow("script 24 pt bold") << 24.0 << unsigned(Bold) << true << 29.4375 << 8.953125 << 0.0;
}

void tst_platform::lineMetricsOfTheDesign()
{
    QFETCH(double, points);
    QFETCH(unsigned, style);
    QFETCH(bool, script);
    QFETCH(double, ascent);
    QFETCH(double, descent);
    QFETCH(double, leading);
    // The substitutions go in before the font is made and measured, so that the family asked for
    // leads to the intended face.
    platform::installFontSubstitutions();
    const QFont font = platform::toFont({script ? platform::kScript : platform::kSansSerif, points, style});
    const platform::LineMetrics m = platform::lineMetrics(font);
    QCOMPARE(m.ascent, ascent);
    QCOMPARE(m.descent, descent);
    QCOMPARE(m.leading, leading);
    QCOMPARE(m.wholeAscent(), qRound(ascent));
    // Ascent and descent are rounded apart and then added, which is not the same as rounding their
    // sum. For the 12 pt row, 14.484375 and 3.390625 give 14 + 3 = 17, while the sum 17.875 would
    // round to 18.
    QCOMPARE(m.wholeHeight(), qRound(ascent) + qRound(descent));
}

// Lines follow each other at the font's height, fractions and all.
void tst_platform::labelLinePitch()
{
    platform::installFontSubstitutions();
    platform::Label label(nullptr);
    label.resize(40, 60);
    label.setCaption(QStringLiteral("one two three"));
    QCOMPARE(label.lines().size(), 3);
    // The pitch is the default font's ascent plus descent, 9.953125 + 2.328125, with the leading
    // left out. The distance to the third line is exactly twice that, so a pitch rounded to 12
    // would show up here.
    QCOMPARE(label.lineTop(1) - label.lineTop(0), 12.28125);
    QCOMPARE(label.lineTop(2) - label.lineTop(0), 24.5625);
}

void tst_platform::fitted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("at the limit") << "Smith" << "Smith";
    QTest::newRow("cut at 5") << "abcdefg" << "abcde";
    QTest::newRow("emoji kept whole") << "abc😀" << "abc😀";
    QTest::newRow("emoji left out whole") << "abcd😀" << "abcd";
    QTest::newRow("letter with its mark left out whole") << "abcde\u0301" << "abcd";
    QTest::newRow("controls dropped") << "a\u0001b\u007f" << "ab";
}

void tst_platform::fitted()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(platform::TextBox::fitted(text, 5), kept);
}

void tst_platform::fittingInPlaceOfTheSelection_data()
{
    // The room is the limit less the text that stays after the selection is replaced: 20 - (20 -
    // 5) = 5 in the first row. For 30 characters with 5 selected it would be 20 - 25 = -5, which
    // must count as no room.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("insertion");
    QTest::addColumn<QString>("piece");
    const QString full = QStringLiteral("abcdefghijklmnopqrst");
    QTest::newRow("a full box, five selected") << full << 5 << "0123456789" << "01234";
    QTest::newRow("all selected") << full << 20 << "0123456789XYZ0123456789" << "0123456789XYZ0123456";
    QTest::newRow("an emoji at the edge of the room left out") << "abcdefghijklmnopqr" << 0 << "x😀" << "x";
    // Text the program set over the limit (an upper-cased name that grew) leaves no room.
    QTest::newRow("over the limit") << QString(30, QLatin1Char('S')) << 0 << "x" << "";
    QTest::newRow("over the limit by more than the selection") << QString(30, QLatin1Char('S')) << 5 << "x" << "";
}

void tst_platform::fittingInPlaceOfTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(QString, insertion);
    QFETCH(QString, piece);
    QCOMPARE(platform::TextBox::fitting(text, selected, insertion, 20), piece);
}

namespace {
// A shown box of at most 20 characters holding `text`, the cursor at `cursor`.
struct Box {
    platform::TextBox box{nullptr};
    Box(const QString &text, int cursor)
    {
        box.setMaxChars(20);
        box.setText(text);
        // The cursor is placed after the text is in, since a position such as 20 does not exist in
        // an empty box.
        box.setCursorPosition(cursor);
        box.show();
        box.setFocus();
    }
};
const QString kFull = QStringLiteral("abcdefghijklmnopqrst");
} // namespace

void tst_platform::fullBoxRefusesTyping_data()
{
    QTest::addColumn<int>("cursor");
    QTest::newRow("at the start") << 0;
    QTest::newRow("in the middle") << 10;
    QTest::newRow("at the end") << 20;
}

void tst_platform::fullBoxRefusesTyping()
{
    QFETCH(int, cursor);
    Box b(kFull, cursor);
    // Refused keys must leave the cursor where it was as well as the text, hence both comparisons.
    QTest::keyClicks(&b.box, QStringLiteral("XYZ"));
    QCOMPARE(b.box.text(), kFull);
    QCOMPARE(b.box.cursorPosition(), cursor);
    // A character removed makes room for exactly one, typed where the cursor is; undo takes both
    // edits back in turn.
    QTest::keyClick(&b.box, cursor < 20 ? Qt::Key_Delete : Qt::Key_Backspace);
    QTest::keyClicks(&b.box, QStringLiteral("XY"));
    QCOMPARE(b.box.text().size(), 20);
    QVERIFY(b.box.text().contains(QLatin1Char('X')));
    QVERIFY(!b.box.text().contains(QLatin1Char('Y')));
    QTest::keySequence(&b.box, QKeySequence::Undo);
    QTest::keySequence(&b.box, QKeySequence::Undo);
    QCOMPARE(b.box.text(), kFull);
}

void tst_platform::pasteInsertsWhatFits_data()
{
    // What is pasted is cut to the room left in the 20 characters. "Jonathan Smithers" has 17, so
    // three of the four characters of "Dr. " go in and the trailing blank is lost. Where 19 are
    // taken, an emoji of two code units does not go in at all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::newRow("in front, partly") << "Jonathan Smithers" << 0 << "Dr. " << "Dr.Jonathan Smithers";
    QTest::newRow("in the middle, partly") << "abcdefghij" << 5 << "0123456789XYZ" << "abcde0123456789fghij";
    QTest::newRow("at the end, wholly") << "Mr." << 3 << " Smith" << "Mr. Smith";
    QTest::newRow("into a full box, nothing") << "abcdefghijklmnopqrst" << 4 << "XYZ" << "abcdefghijklmnopqrst";
    QTest::newRow("an emoji that does not fit whole is left out")
        << "abcdefghijklmnopqrs" << 19 << "\U0001F600" << "abcdefghijklmnopqrs";
    QTest::newRow("control characters dropped") << "ab" << 2 << "c\td\ne" << "abcde";
}

void tst_platform::pasteInsertsWhatFits()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    Box b(text, cursor);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(&b.box, QKeySequence::Paste);
    QCOMPARE(b.box.text(), result);
    // The paste is one step of the undo history.
    QTest::keySequence(&b.box, QKeySequence::Undo);
    QCOMPARE(b.box.text(), text);
    QTest::keySequence(&b.box, QKeySequence::Redo);
    QCOMPARE(b.box.text(), result);
}

void tst_platform::inputMethodCommitInsertsWhatFits()
{
    Box b(QStringLiteral("abcdefghijklmnopqr"), 9);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("XYZ"));
    // Committed text arrives in an event and not as key presses, so it needs the limit applied on
    // its own path. 18 characters leave room for two: "XY" goes in at 9 and the cursor ends at 11.
    // sendEvent returns once the event is handled, so the result can be checked at once.
    QApplication::sendEvent(&b.box, &commit);
    QCOMPARE(b.box.text(), QStringLiteral("abcdefghiXYjklmnopqr"));
    QCOMPARE(b.box.cursorPosition(), 11);
}

void tst_platform::programTextKeptWhole()
{
    // The program's own writes are not the user's input: an upper-cased name that grew stays whole.
    Box b(QString(), 0);
    // U+00DF, the German sharp s, becomes "SS" in upper case, so 20 characters grow to 40, twice
    // the box's limit. The size is checked first to make sure the text really is over the limit.
    const QString grown = QString(20, QChar(0xdf)).toUpper();
    QCOMPARE(grown.size(), 40);
    b.box.setText(grown);
    QCOMPARE(b.box.text(), grown);
}

void tst_platform::sizesNoScreenHasRefused_data()
{
    // The three variables follow different rules: "0" is left to Qt as a font dpi but refused as a
    // scale. In a list for several screens one bad entry is enough to refuse the whole, as in
    // "2;nan", and an entry with a name but no value is refused although an empty list is not.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    const auto row = [](const char *name, const char *value, bool refused) {
        QTest::addRow("%s=%s", name, value) << QString::fromLatin1(name) << QString::fromLatin1(value) << refused;
    };
    // What desktops set: 96 to 288 dpi, a whole or half scale, per screen by name (Plasma ends the
    // list with a ';') or in order; and what Qt itself leaves alone (an empty value, 0 dpi, words).
    for (const char *dpi : {"96", "120", "144", "192", "288", "", "0", "high"})
        row("QT_FONT_DPI", dpi, false);
    for (const char *scale : {"1", "1.5", "2", "0.5", "4", ""})
        row("QT_SCALE_FACTOR", scale, false);
    for (const char *screens : {"eDP-1=2;HDMI-A-1=1;", "DP-1=1.25", "2;1", "1.5", ""})
        row("QT_SCREEN_SCALE_FACTORS", screens, false);
    // What no screen has: windows of tens of thousands of pixels, or of none.
    for (const char *dpi : {"100000", "-96", "1", "0x100000"})
        row("QT_FONT_DPI", dpi, true);
    for (const char *scale : {"0", "1e9", "nan", "-1", "inf", "0.01"})
        row("QT_SCALE_FACTOR", scale, true);
    for (const char *screens : {"junk", "eDP-1=0;HDMI-A-1=1", "2;nan", "eDP-1=", "1e9"})
        row("QT_SCREEN_SCALE_FACTORS", screens, true);
}

// A size no screen can have is refused before any window, with the program's one sentence naming
// the variable and status 1; every size a desktop sets is left to Qt.
void tst_platform::sizesNoScreenHasRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    const QByteArray variable = name.toLatin1();
    const QByteArray before = qgetenv(variable.constData());
    // qgetenv gives an empty array both for a variable that is unset and for one set to nothing,
    // so whether it was set is kept apart.
    const bool wasSet = qEnvironmentVariableIsSet(variable.constData());
    // QCOMPARE and QVERIFY return from the function when they fail, so the old value is put back
    // by a guard that runs on each way out. Otherwise one failed row would leave its value to the
    // rows and tests after it.
    auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv(variable.constData(), before);
        else
            qunsetenv(variable.constData());
    });
    qputenv(variable.constData(), value.toLatin1());
    const QString problem = platform::impossibleScaling();
    QCOMPARE(!problem.isEmpty(), refused);
    // Accepted values end here: the program would go on to start normally with them, and the wait
    // below is for a program that exits by itself.
    if (!refused)
        return;
    QVERIFY2(problem.startsWith(QStringLiteral("fibwright: %1=%2 is no size a screen can have").arg(name, value)),
             qPrintable(problem));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(name, value);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FIB_PROGRAM), QStringList());
    // False means the program did not start or did not end within 20 seconds. The exit status is
    // compared before the exit code, because the code means nothing after a crash.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The child must print exactly the sentence this process got for the same value, plus a
    // newline, so any further output on standard error fails the row.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), problem + QLatin1Char('\n'));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Supplies a main() that creates the application object before the tests run, which the widgets
// and the clipboard need. The moc output is included after it because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(tst_platform)
#include "tst_platform.moc"
