#include "testutil.h"
#include <QRegion>
#include <QtTest>

// The note template: the note window lays its labels and buttons against these places, so the
// edges of every element are checked to the pixel.
namespace {

constexpr QRgb kWhite = 0xffffffff, kBlue = 0xff0000ff, kRed = 0xffff0000, kBlack = 0xff000000;
constexpr int kRuledRows[] = {49, 89, 125, 160, 195, 224, 259};

QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xff000000; }

bool isRuledRow(int y)
{
    for (int top : kRuledRows)
        if (y == top || y == top + 1)
            return true;
    return false;
}

// The note window's label boxes as designed (tests/data/layouts.tsv), by control name.
QMap<QString, QRect> noteLabelBoxes()
{
    QMap<QString, QRect> boxes;
    QStringList columns;
    for (const QString &line : testutil::readLines(testutil::dataPath(QStringLiteral("layouts.tsv")))) {
        if (line.startsWith(QLatin1String("# window\t"))) {
            columns = line.mid(2).split(QLatin1Char('\t'));
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        auto field = [&](const char *name) { return f.value(columns.indexOf(QLatin1String(name))); };
        if (field("window") != QLatin1String("excuseme") || field("kind") != QLatin1String("label"))
            continue;
        auto px = [&](const char *name) { return qRound(field(name).toDouble()); };
        boxes.insert(field("control"), QRect(px("left_px"), px("top_px"), px("width_px"), px("height_px")));
    }
    return boxes;
}

// Extent of the black pixels inside `area`.
QRect blackBox(const QImage &img, const QRegion &area)
{
    QRect box;
    for (const QRect &r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (at(img, x, y) == kBlack)
                    box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class tst_notetemplate : public QObject {
    Q_OBJECT
    QImage note;

private slots:
    void initTestCase()
    {
        note = testutil::loadAsset(QStringLiteral("note.bmp"));
        QVERIFY2(!note.isNull(), "assets/note.bmp does not load");
    }

    void fileFormat()
    {
        const testutil::BmpHeader h = testutil::bmpHeader(QStringLiteral("note.bmp"));
        QCOMPARE(h.width, 375);
        QCOMPARE(h.height, 300);
        QCOMPARE(h.bitCount, 4);
        QCOMPARE(h.compression, 0);
        QCOMPARE(h.palette, testutil::standardPalette());
        QCOMPARE(note.size(), QSize(375, 300));
    }

    // White paper, red margin, blue lines, black ink and nothing else; blue only on the lines.
    void coloursAndWhereBlueIs()
    {
        QSet<QRgb> seen;
        for (int y = 0; y < note.height(); ++y)
            for (int x = 0; x < note.width(); ++x) {
                const QRgb c = at(note, x, y);
                seen.insert(c);
                QVERIFY2(c == kWhite || c == kBlue || c == kRed || c == kBlack,
                         qPrintable(QStringLiteral("stray colour %1 at %2,%3").arg(c, 0, 16).arg(x).arg(y)));
                if (c == kBlue && !isRuledRow(y))
                    QFAIL(qPrintable(QStringLiteral("blue off the ruled lines at %1,%2").arg(x).arg(y)));
            }
        QCOMPARE(seen, QSet<QRgb>({kWhite, kBlue, kRed, kBlack}));
    }

    void margin_data()
    {
        QTest::addColumn<int>("y");
        QTest::newRow("top edge") << 0;
        QTest::newRow("empty middle of the page") << 150;
        QTest::newRow("bottom edge") << 299;
    }
    void margin()
    {
        QFETCH(int, y);
        for (int x = 8; x <= 11; ++x)
            QCOMPARE(at(note, x, y), kRed);
        QCOMPARE(at(note, 7, y), kWhite);
        QCOMPARE(at(note, 12, y), kWhite);
    }

    // Down the whole page the margin is red, except where a ruled line crosses it in blue.
    void marginUnderTheLines()
    {
        for (int y = 0; y < note.height(); ++y)
            for (int x = 8; x <= 10; ++x)
                QCOMPARE(at(note, x, y), isRuledRow(y) ? kBlue : kRed);
    }

    void ruledLines_data()
    {
        QTest::addColumn<int>("top");
        for (int top : kRuledRows)
            QTest::addRow("rows %d-%d", top, top + 1) << top;
    }
    void ruledLines()
    {
        QFETCH(int, top);
        for (int y = top; y <= top + 1; ++y) {
            for (int x = 0; x < note.width(); ++x) {
                const QRgb c = at(note, x, y);
                QVERIFY2(c == kBlue || c == kBlack,
                         qPrintable(QStringLiteral("gap in the line at %1,%2").arg(x).arg(y)));
            }
            QCOMPARE(at(note, 0, y), kBlue);
            QCOMPARE(at(note, 374, y), kBlue);
        }
        QCOMPARE(testutil::countColour(note, QRect(0, top - 1, 375, 1), kBlue), 0);
        QCOMPARE(testutil::countColour(note, QRect(0, top + 2, 375, 1), kBlue), 0);
    }

    void doodle()
    {
        for (int y = 0; y <= 16; ++y) {
            QCOMPARE(at(note, 16, y), kBlack);
            QCOMPARE(at(note, 25, y), kBlack);
        }
        for (int x = 12; x <= 30; ++x) {
            QCOMPARE(at(note, x, 3), kBlack);
            QCOMPARE(at(note, x, 12), kBlack);
        }
        for (int i = 0; i <= 9; ++i) {
            QCOMPARE(at(note, 16 + i, 3 + i), kBlack);
            QCOMPARE(at(note, 25 - i, 3 + i), kBlack);
        }
        // The cross fills only the middle square; the outer squares stay open.
        QCOMPARE(testutil::countColour(note, QRect(17, 13, 8, 4), kBlack), 0);
        QCOMPARE(testutil::countColour(note, QRect(26, 4, 5, 8), kBlack), 0);
        QCOMPARE(blackBox(note, QRect(12, 0, 21, 18)), QRect(QPoint(12, 0), QPoint(30, 16)));
    }

    // Each search area holds that element and nothing else in black.
    void elementBoxes_data()
    {
        const QRect figure(QPoint(11, 266), QPoint(33, 299));
        QTest::addColumn<QRegion>("area");
        QTest::addColumn<QRect>("box");
        QTest::newRow("heading") << QRegion(QRect(QPoint(32, 0), QPoint(374, 17)))
                                 << QRect(QPoint(35, 7), QPoint(167, 16));
        QTest::newRow("heading rule") << QRegion(QRect(QPoint(0, 17), QPoint(374, 19)))
                                      << QRect(QPoint(34, 18), QPoint(215, 18));
        QTest::newRow("Dear") << QRegion(QRect(QPoint(0, 20), QPoint(374, 48)))
                              << QRect(QPoint(25, 27), QPoint(66, 47));
        QTest::newRow("Please excuse") << QRegion(QRect(QPoint(0, 51), QPoint(374, 88)))
                                       << QRect(QPoint(24, 65), QPoint(129, 85));
        QTest::newRow("Sincerely Yours,")
            << QRegion(QRect(QPoint(0, 226), QPoint(374, 299))).subtracted(QRegion(figure))
            << QRect(QPoint(23, 237), QPoint(159, 268));
        QTest::newRow("figure") << QRegion(QRect(QPoint(0, 262), QPoint(40, 299))) << figure;
    }
    void elementBoxes()
    {
        QFETCH(QRegion, area);
        QFETCH(QRect, box);
        QCOMPARE(blackBox(note, area), box);
    }

    // The words are pen strokes, not hairlines or blots: most ink pixels sit in a horizontal
    // run of at least two, and the word is far from solid.
    void cursiveStrokes_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::newRow("Dear") << QRect(QPoint(25, 27), QPoint(66, 47));
        QTest::newRow("Please excuse") << QRect(QPoint(24, 65), QPoint(129, 85));
        QTest::newRow("Sincerely Yours,") << QRect(QPoint(23, 237), QPoint(159, 258));
    }
    void cursiveStrokes()
    {
        QFETCH(QRect, box);
        int ink = 0, lonely = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (at(note, x, y) == kBlack) {
                    ++ink;
                    lonely += at(note, x - 1, y) != kBlack && at(note, x + 1, y) != kBlack;
                }
        QVERIFY2(lonely * 10 < ink,
                 qPrintable(QStringLiteral("%1 of %2 ink pixels are 1 px wide").arg(lonely).arg(ink)));
        const int area = box.width() * box.height();
        QVERIFY2(ink * 10 > area && ink * 2 < area,
                 qPrintable(QStringLiteral("%1 ink pixels in %2").arg(ink).arg(area)));
    }

    // The note window lays its labels over the template, and an opaque label paints its whole
    // box white even with no caption: whatever ink lies under one is never seen. The one piece
    // that may be covered is the right-hand end of the heading rule, under lblDeskOf. lblReason
    // is transparent by design (the reason is written on the ruled lines), so it hides nothing.
    void opaqueLabelsHideNoInk_data()
    {
        QTest::addColumn<QRect>("box");
        const QMap<QString, QRect> boxes = noteLabelBoxes();
        QCOMPARE(boxes.keys(), QStringList({"lblDeskOf", "lblFrom", "lblReason", "lblSincerely", "lblTo"}));
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
            if (it.key() != QLatin1String("lblReason"))
                QTest::newRow(qPrintable(it.key())) << it.value();
    }
    void opaqueLabelsHideNoInk()
    {
        QFETCH(QRect, box);
        const QRect headingRule(QPoint(34, 18), QPoint(215, 18));
        QStringList hidden;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (at(note, x, y) != kWhite && !headingRule.contains(x, y))
                    hidden << QStringLiteral("%1,%2").arg(x).arg(y);
        QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("%1 pixels of ink under the box: %2")
                                                  .arg(hidden.size())
                                                  .arg(hidden.mid(0, 12).join(QLatin1Char(' ')))));
    }

    // Room for the labels of the note and for the signature.
    void emptyPaper_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("between the second and sixth line") << QRect(QPoint(0, 91), QPoint(374, 223));
        QTest::newRow("signature space right of the figure") << QRect(QPoint(34, 269), QPoint(374, 299));
    }
    void emptyPaper()
    {
        QFETCH(QRect, area);
        QCOMPARE(testutil::countColour(note, area, kBlack), 0);
    }
};

QTEST_GUILESS_MAIN(tst_notetemplate)
#include "tst_notetemplate.moc"
