#include "testutil.h"
#include <QtTest>

// The publisher's logo on the about screen: a 240 x 240, 16-colour picture.
class tst_splash : public QObject {
    Q_OBJECT
private:
    QImage img;

    static constexpr QRgb kBlack = 0xff000000, kDarkRed = 0xff800000, kDarkYellow = 0xff808000, kLightGrey = 0xffc0c0c0,
                          kYellow = 0xffffff00, kWhite = 0xffffffff;

    QRgb at(int x, int y) const { return img.pixel(x, y) | 0xff000000; }

    // Longest run of colour `c` in row y, as [start, end).
    QPair<int, int> longestRun(int y, QRgb c) const
    {
        QPair<int, int> best(0, 0);
        for (int x = 0; x < img.width();) {
            if (at(x, y) != c) {
                ++x;
                continue;
            }
            int end = x;
            while (end < img.width() && at(end, y) == c)
                ++end;
            if (end - x > best.second - best.first)
                best = {x, end};
            x = end;
        }
        return best;
    }

private slots:
    void initTestCase()
    {
        img = testutil::loadAsset(QStringLiteral("splash.bmp"));
        QVERIFY2(!img.isNull(), "assets/splash.bmp is missing or unreadable");
    }

    void fileIsA4BitBmpWithTheStandardPalette()
    {
        QCOMPARE(img.size(), QSize(240, 240));
        const testutil::BmpHeader h = testutil::bmpHeader(QStringLiteral("splash.bmp"));
        QCOMPARE(h.width, 240);
        QCOMPARE(h.height, 240);
        QCOMPARE(h.bitCount, 4);
        QCOMPARE(h.compression, 0);
        QCOMPARE(h.palette, testutil::standardPalette());
    }

    void everyPixelIsAPaletteColour()
    {
        const QList<QRgb> &palette = testutil::standardPalette();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!palette.contains(at(x, y)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is #%3").arg(x).arg(y).arg(at(x, y), 8, 16)));
    }

    // Open stretches of wall: above the pistol on the left, below the bullet hole on the right.
    void groundIsDitheredBrown_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("wall left of the smoke") << QRect(4, 72, 40, 20);
        QTest::newRow("wall under the bullet hole") << QRect(190, 142, 44, 30);
    }
    void groundIsDitheredBrown()
    {
        QFETCH(QRect, area);
        const int n = area.width() * area.height();
        const int red = testutil::countColour(img, area, kDarkRed);
        const int olive = testutil::countColour(img, area, kDarkYellow);
        // A checker of the two: each colour about half the patch, nothing else much.
        QVERIFY2(red > n / 3, qPrintable(QStringLiteral("dark red %1 of %2").arg(red).arg(n)));
        QVERIFY2(olive > n / 3, qPrintable(QStringLiteral("dark yellow %1 of %2").arg(olive).arg(n)));
        // Dithered, not striped: neighbours differ along rows and columns.
        int flips = 0;
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                flips += (at(x, y) != at(x + 1, y)) + (at(x, y) != at(x, y + 1));
        QVERIFY2(flips > n, qPrintable(QStringLiteral("only %1 colour changes").arg(flips)));
    }

    void nameStandsInOutlinedGreyLettersAtTheTop()
    {
        const QRect top(0, 0, 240, 61);
        const int grey = testutil::countColour(img, top, kLightGrey);
        QVERIFY2(grey > 2000, qPrintable(QStringLiteral("light grey %1").arg(grey)));
        QVERIFY(testutil::countColour(img, top, kBlack) > 1000);
        // The letters span the picture: grey in the left and the right fifth of the band.
        QVERIFY(testutil::countColour(img, QRect(0, 0, 48, 61), kLightGrey) > 100);
        QVERIFY(testutil::countColour(img, QRect(192, 0, 48, 61), kLightGrey) > 100);
        // Every grey letter pixel on the wall side of a letter meets black, never the wall.
        for (int y = 1; y < 60; ++y)
            for (int x = 1; x < 239; ++x)
                if (at(x, y) == kLightGrey) {
                    const QRgb around[] = {at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)};
                    for (QRgb c : around)
                        QVERIFY2(c != kDarkRed && c != kDarkYellow,
                                 qPrintable(QStringLiteral("letter at %1,%2 touches the wall").arg(x).arg(y)));
                }
    }

    void sloganBannerIsWhiteFramedInBlackBelowTheButton()
    {
        int row = -1;
        QPair<int, int> run;
        for (int y = 199; y < 240 && row < 0; ++y) {
            run = longestRun(y, kWhite);
            if (run.second - run.first >= 150)
                row = y;
        }
        QVERIFY2(row >= 0, "no long white run below the button");
        QVERIFY(run.first > 0 && run.second < 240);
        QCOMPARE(at(run.first - 1, row), kBlack);
        QCOMPARE(at(run.second, row), kBlack);
        // Closed above by a black frame row spanning the run.
        const auto frame = longestRun(row - 1, kBlack);
        QVERIFY(frame.first < run.first && frame.second > run.second);
        // Black letters inside the banner.
        QVERIFY(testutil::countColour(img, QRect(run.first, row + 1, run.second - run.first, 24), kBlack) > 150);
    }

    void pistolCarriesAYellowStripe()
    {
        int longest = 0;
        for (int y = 90; y < 140; ++y) {
            const auto r = longestRun(y, kYellow);
            longest = std::max(longest, r.second - r.first);
        }
        QVERIFY2(longest >= 60, qPrintable(QStringLiteral("longest yellow run %1").arg(longest)));
    }

    // The OK button sits over x 99..135, y 169..195; only wall, rail and floor lie under it.
    void nothingImportantUnderTheButton()
    {
        const QRect button(99, 169, 37, 27);
        for (QRgb c : {kWhite, kLightGrey, kYellow})
            QCOMPARE(testutil::countColour(img, button, c), 0);
    }
};

QTEST_GUILESS_MAIN(tst_splash)
#include "tst_splash.moc"
