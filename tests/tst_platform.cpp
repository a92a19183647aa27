#include "platform/fonts.h"
#include "platform/linebreak.h"
#include "platform/textbox.h"
#include "platform/twips.h"
#include "platform/colours.h"

#include <QApplication>
#include <QtTest>

class tst_platform : public QObject {
    Q_OBJECT
private slots:
    void twips_data();
    void twips();
    void colours();
    void breakLines_data();
    void breakLines();
    void fitted_data();
    void fitted();
};

void tst_platform::twips_data()
{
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
    QCOMPARE(platform::bgr(0x00FF0000), QColor(0, 0, 255));
    QCOMPARE(platform::bgr(0x000000FF), QColor(255, 0, 0));
    QCOMPARE(platform::bgr(0x00C0FFFF), QColor(255, 255, 192));
    QCOMPARE(platform::bgr(0x00404080), QColor(0x80, 0x40, 0x40));
}

void tst_platform::breakLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "As, Uh...........Ooops!" << 400 << QStringList{"As, Uh...........Ooops!"};
    QTest::newRow("single blank taken by the break") << "aaa bbb" << 30 << QStringList{"aaa", "bbb"};
    QTest::newRow("rest of a blank run starts the next line") << "aaa    bbb" << 45 << QStringList{"aaa", "   bbb"};
    QTest::newRow("carried blanks dropped when they cannot fit") << "aaa          bbbbbb" << 45 << QStringList{"aaa", "bbbbbb"};
    QTest::newRow("word wider than a line broken between letters") << "abcdefghij" << 30 << QStringList{"abcd", "efgh", "ij"};
    QTest::newRow("empty") << "" << 30 << QStringList{""};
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
    QCOMPARE(platform::breakLines(text, fm, width * ch / 7.0), lines);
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

QTEST_MAIN(tst_platform)
#include "tst_platform.moc"
