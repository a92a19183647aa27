#include "testutil.h"
#include <QtTest>

// The button pictures of the main window and the Yes / No tiles of the dialog.

namespace {

enum : QRgb {
    Black = 0xff000000,
    DarkRed = 0xff800000,
    DarkGreen = 0xff008000,
    Olive = 0xff808000,
    DarkMagenta = 0xff800080,
    LightGrey = 0xffc0c0c0,
    DarkGrey = 0xff808080,
    Red = 0xffff0000,
    Green = 0xff00ff00,
    Yellow = 0xffffff00,
    Blue = 0xff0000ff,
    Magenta = 0xffff00ff,
    Cyan = 0xff00ffff,
    White = 0xffffffff,
};

using Colours = QList<QRgb>;

QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xff000000; }

// Pixels of `r` that are not `c`, leaving out those inside `skip`.
int mismatches(const QImage &img, const QRect &r, QRgb c, const QRect &skip = {})
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += !skip.contains(x, y) && at(img, x, y) != c;
    return n;
}

// Mean position of the pixels of colour `c` inside `r`.
QPointF centre(const QImage &img, const QRect &r, QRgb c)
{
    QPointF sum;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(img, x, y) == c) {
                sum += QPointF(x, y);
                ++n;
            }
    return n ? sum / n : QPointF(-1, -1);
}

QRect bounds(const QImage &img, const QRect &r, QRgb c)
{
    QRect b;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(img, x, y) == c)
                b |= QRect(x, y, 1, 1);
    return b;
}

// The button face inside its two-pixel bevel.
QRect face(const QImage &img) { return img.rect().adjusted(2, 2, -2, -2); }

} // namespace

class tst_smallpictures : public QObject {
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void buttonBevel_data();
    void buttonBevel();
    void tileEdges_data();
    void tileEdges();
    void mainColours_data();
    void mainColours();
    void exitDoor();
    void excuseSheet();
    void aboutQuestionMark();
    void printPen();
    void yesTick();
    void noCross();
};

void tst_smallpictures::format_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Colours>("allowed");
    QTest::newRow("exit") << "btn_exit.bmp" << QSize(33, 33)
                          << Colours{Black, Olive, LightGrey, DarkGrey, Yellow, White};
    QTest::newRow("excuse") << "btn_excuse.bmp" << QSize(32, 32)
                            << Colours{Black, DarkMagenta, LightGrey, DarkGrey, Magenta, Cyan, White};
    QTest::newRow("about") << "btn_about.bmp" << QSize(33, 33)
                           << Colours{Black, DarkGreen, LightGrey, DarkGrey, Green, White};
    QTest::newRow("print") << "btn_print.bmp" << QSize(32, 32)
                           << Colours{Black, LightGrey, DarkGrey, Blue, Cyan, White};
    QTest::newRow("yes") << "tile_yes.bmp" << QSize(28, 28)
                         << Colours{Black, DarkGreen, LightGrey, DarkGrey, Green, White};
    QTest::newRow("no") << "tile_no.bmp" << QSize(28, 28) << Colours{Black, DarkRed, LightGrey, DarkGrey, Red, White};
    QTest::newRow("warning") << "warning.bmp" << QSize(32, 32) << Colours{Black, LightGrey, DarkGrey, Yellow};
}

void tst_smallpictures::format()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(Colours, allowed);
    const testutil::BmpHeader h = testutil::bmpHeader(file);
    QCOMPARE(QSize(h.width, h.height), size);
    QCOMPARE(h.bitCount, 4);
    QCOMPARE(h.compression, 0);
    QCOMPARE(h.palette, testutil::standardPalette());

    const QImage img = testutil::loadAsset(file);
    QCOMPARE(img.size(), size);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!allowed.contains(at(img, x, y)))
                QFAIL(qPrintable(QStringLiteral("stray colour #%1 at %2,%3")
                                     .arg(at(img, x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                                     .arg(x)
                                     .arg(y)));
}

void tst_smallpictures::buttonBevel_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("rightBevel");
    QTest::newRow("exit") << "btn_exit.bmp" << true;
    QTest::newRow("excuse") << "btn_excuse.bmp" << true;
    QTest::newRow("about") << "btn_about.bmp" << true;
    QTest::newRow("print") << "btn_print.bmp" << false;
}

void tst_smallpictures::buttonBevel()
{
    QFETCH(QString, file);
    QFETCH(bool, rightBevel);
    const QImage img = testutil::loadAsset(file);
    QVERIFY(!img.isNull());
    const int w = img.width(), h = img.height();
    // The light and dark edges meet on the diagonal, so the corners belong to neither test.
    QCOMPARE(mismatches(img, QRect(0, 0, w - 2, 2), White), 0);
    QCOMPARE(mismatches(img, QRect(0, 0, 2, h - 2), White), 0);
    QCOMPARE(mismatches(img, QRect(2, h - 2, w - 2, 2), DarkGrey), 0);
    if (rightBevel) {
        QCOMPARE(mismatches(img, QRect(w - 2, 2, 2, h - 2), DarkGrey), 0);
        QCOMPARE(at(img, w - 3, h / 2), LightGrey);
    } else {
        // No dark edge on the right: the face runs out to it above the pen.
        QCOMPARE(mismatches(img, QRect(w - 2, 2, 2, 6), LightGrey), 0);
        QCOMPARE(mismatches(img, QRect(0, 0, w, 2), White), 0);
    }
    QCOMPARE(at(img, w / 2, 2), LightGrey);
}

void tst_smallpictures::tileEdges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("drawing"); // where the picture itself covers the white edge
    QTest::newRow("yes") << "tile_yes.bmp" << QRect(1, 9, 2, 11);
    QTest::newRow("no") << "tile_no.bmp" << QRect();
}

void tst_smallpictures::tileEdges()
{
    QFETCH(QString, file);
    QFETCH(QRect, drawing);
    const QImage img = testutil::loadAsset(file);
    QVERIFY(!img.isNull());
    const int w = img.width(), h = img.height();
    QCOMPARE(mismatches(img, QRect(0, 0, w, 1), Black), 0);
    QCOMPARE(mismatches(img, QRect(0, 0, 1, h), Black), 0);
    QCOMPARE(mismatches(img, QRect(1, 1, w - 2, 2), White), 0);
    QCOMPARE(mismatches(img, QRect(1, 1, 2, h - 3), White, drawing), 0);
    QCOMPARE(mismatches(img, QRect(w - 1, 1, 1, h - 1), DarkGrey), 0);
    QCOMPARE(mismatches(img, QRect(2, h - 2, w - 2, 2), DarkGrey), 0);
    QCOMPARE(at(img, w - 2, h / 2), LightGrey); // the right edge is only one pixel wide
    if (!drawing.isNull())
        QVERIFY(mismatches(img, drawing, White) > 0);
}

void tst_smallpictures::mainColours_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Colours>("colours");
    QTest::addColumn<QList<int>>("atLeast");
    QTest::newRow("exit door") << "btn_exit.bmp" << Colours{Yellow, Olive, DarkGrey, White}
                               << QList<int>{100, 30, 100, 40};
    QTest::newRow("excuse hand") << "btn_excuse.bmp" << Colours{Magenta, Cyan, White} << QList<int>{15, 30, 150};
    QTest::newRow("about mark") << "btn_about.bmp" << Colours{Green, Black} << QList<int>{120, 50};
    QTest::newRow("print pen") << "btn_print.bmp" << Colours{Blue, Cyan, White} << QList<int>{4, 15, 60};
    QTest::newRow("yes tick") << "tile_yes.bmp" << Colours{Green, DarkGreen} << QList<int>{100, 25};
    QTest::newRow("no cross") << "tile_no.bmp" << Colours{DarkRed, Red, Black} << QList<int>{120, 15, 20};
    QTest::newRow("warning sign") << "warning.bmp" << Colours{Yellow, Black} << QList<int>{250, 100};
}

void tst_smallpictures::mainColours()
{
    QFETCH(QString, file);
    QFETCH(Colours, colours);
    QFETCH(QList<int>, atLeast);
    const QImage img = testutil::loadAsset(file);
    QVERIFY(!img.isNull());
    // Count only inside the edges, so a white bevel cannot pass for a white drawing.
    const QRect inner = img.rect().adjusted(3, 3, -2, -2);
    for (int i = 0; i < colours.size(); ++i) {
        const int n = testutil::countColour(img, inner, colours[i]);
        if (n < atLeast[i])
            QFAIL(qPrintable(QStringLiteral("only %1 pixels of #%2, want %3")
                                 .arg(n)
                                 .arg(colours[i] & 0xffffff, 6, 16, QLatin1Char('0'))
                                 .arg(atLeast[i])));
    }
}

void tst_smallpictures::exitDoor()
{
    const QImage img = testutil::loadAsset(QStringLiteral("btn_exit.bmp"));
    QVERIFY(!img.isNull());
    const QRect f = face(img);
    const QPointF door = centre(img, f, Yellow), edge = centre(img, f, Olive), doorway = centre(img, f, DarkGrey);
    // The door has swung out to the left of its doorway, its olive edge outermost.
    QVERIFY(edge.x() < door.x());
    QVERIFY(door.x() < doorway.x());
    // The light lies on the floor: low in the picture, within or before the doorway.
    const QRect light = bounds(img, f, White);
    QVERIFY(light.top() > img.height() / 2);
    QVERIFY(light.left() > bounds(img, f, Yellow).left());
}

void tst_smallpictures::excuseSheet()
{
    const QImage img = testutil::loadAsset(QStringLiteral("btn_excuse.bmp"));
    QVERIFY(!img.isNull());
    const QRect f = face(img);
    // The cuff is at the wrist, below the sheet the hand holds up.
    QVERIFY(centre(img, f, Magenta).y() > bounds(img, f, Cyan).bottom());
    // The sheet is tilted, so no ruled line runs straight along a row.
    for (int y = f.top(); y <= f.bottom(); ++y) {
        int run = 0;
        for (int x = f.left(); x <= f.right(); ++x) {
            run = at(img, x, y) == Cyan ? run + 1 : 0;
            QVERIFY2(run < 8, qPrintable(QStringLiteral("level line in row %1").arg(y)));
        }
    }
    QVERIFY(bounds(img, f, Cyan).height() >= 10);
}

void tst_smallpictures::aboutQuestionMark()
{
    const QImage img = testutil::loadAsset(QStringLiteral("btn_about.bmp"));
    QVERIFY(!img.isNull());
    const QRect f = face(img);
    const QRect mark = bounds(img, f, Green);
    QVERIFY(qAbs(mark.center().x() - img.width() / 2) <= 2);
    QVERIFY(mark.height() >= 20);
    // Between the stem and the dot there is a row without any green.
    bool gap = false;
    for (int y = mark.top() + mark.height() / 2; y < mark.bottom() && !gap; ++y)
        gap = testutil::countColour(img, QRect(f.left(), y, f.width(), 1), Green) == 0;
    QVERIFY(gap);
    // Every green pixel is shut off from the face by the black outline.
    for (int y = f.top(); y <= f.bottom(); ++y)
        for (int x = f.left(); x <= f.right(); ++x)
            if (at(img, x, y) == Green)
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                    QVERIFY(at(img, x + d.x(), y + d.y()) != LightGrey);
}

void tst_smallpictures::printPen()
{
    const QImage img = testutil::loadAsset(QStringLiteral("btn_print.bmp"));
    QVERIFY(!img.isNull());
    const QRect f = img.rect().adjusted(2, 2, 0, -2);
    // The stroke has just been written at the tip, in the upper left.
    const QRect stroke = bounds(img, f, Blue);
    QVERIFY(stroke.right() < img.width() / 3);
    QVERIFY(stroke.bottom() < img.height() / 3);
    // The pen lies diagonally down to the right and runs off the right edge.
    const int right = img.width() - 1;
    QVERIFY(testutil::countColour(img, QRect(right, 0, 1, img.height()), White) >= 3);
    const QRect pen = bounds(img, f, White);
    QVERIFY(pen.left() < img.width() / 2 && pen.top() < img.height() / 3);
    QVERIFY(centre(img, QRect(right, 0, 1, img.height()), White).y() > img.height() / 2);
    QVERIFY(centre(img, f, Cyan).x() > stroke.right());
}

void tst_smallpictures::yesTick()
{
    const QImage img = testutil::loadAsset(QStringLiteral("tile_yes.bmp"));
    QVERIFY(!img.isNull());
    const int w = img.width(), h = img.height();
    // The short stroke starts at the left edge about halfway down.
    const QRect start = bounds(img, QRect(1, 1, 2, h - 3), Green);
    QVERIFY(!start.isNull());
    QVERIFY(start.top() > h / 4 && start.bottom() < 3 * h / 4);
    // The long stroke rises to the upper right.
    QVERIFY(testutil::countColour(img, QRect(w / 2, 3, w / 2 - 1, h / 3), Green) > 10);
    // The lowest point, where the strokes meet, lies left of the middle.
    const QRect tick = bounds(img, img.rect().adjusted(1, 1, -1, -2), DarkGreen);
    int bottomX = -1;
    for (int x = 0; x < w && bottomX < 0; ++x)
        if (at(img, x, tick.bottom()) == DarkGreen)
            bottomX = x;
    QVERIFY(bottomX > 3 && bottomX < w / 2);
    // Shaded along its lower edges: the lowest tick pixel of each column is dark green.
    int shaded = 0, columns = 0;
    for (int x = 3; x < w - 1; ++x) {
        for (int y = h - 3; y > 2; --y) {
            const QRgb c = at(img, x, y);
            if (c == Green || c == DarkGreen) {
                ++columns;
                shaded += c == DarkGreen;
                break;
            }
        }
    }
    QVERIFY(columns > w / 2);
    QCOMPARE(shaded, columns);
}

void tst_smallpictures::noCross()
{
    const QImage img = testutil::loadAsset(QStringLiteral("tile_no.bmp"));
    QVERIFY(!img.isNull());
    const int w = img.width(), h = img.height();
    const QRect inner(3, 3, w - 4, h - 5);
    // Both strokes reach into every corner of the tile and cross in the middle.
    QVERIFY(bounds(img, inner, DarkRed).width() >= w * 2 / 3);
    QVERIFY(bounds(img, inner, DarkRed).height() >= h * 2 / 3);
    QCOMPARE(at(img, w / 2 - 1, h / 2 - 1), DarkRed);
    for (QRect q : {QRect(3, 3, 8, 8), QRect(w - 11, 3, 8, 8), QRect(3, h - 11, 8, 8), QRect(w - 11, h - 11, 8, 8)})
        QVERIFY(testutil::countColour(img, q, DarkRed) > 8);
    // Highlights on the upper-left edges: right or below each red pixel the stroke goes on.
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (at(img, x, y) == Red)
                QVERIFY(at(img, x + 1, y) == DarkRed || at(img, x, y + 1) == DarkRed ||
                        at(img, x + 1, y + 1) == DarkRed);
    // The shadow falls to the lower right of the cross.
    const QPointF cross = centre(img, inner, DarkRed), shadow = centre(img, inner, DarkGrey),
                  outline = centre(img, inner, Black);
    QVERIFY(shadow.x() > cross.x() && shadow.y() > cross.y());
    QVERIFY(outline.x() > cross.x() && outline.y() > cross.y());
}

QTEST_GUILESS_MAIN(tst_smallpictures)
#include "tst_smallpictures.moc"
