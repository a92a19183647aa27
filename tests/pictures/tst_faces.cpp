// The talking head: the balloon frame, the two talking frames and the application icon.
#include "testutil.h"
#include <QtTest>

namespace {
constexpr QRgb kBlack = 0xff000000, kDarkRed = 0xff800000, kDarkGrey = 0xff808080, kWhite = 0xffffffff;

// Where the second talking frame may differ from the first.
const QRect kMouthBox(QPoint(105, 232), QPoint(132, 237));

void addFaceRows()
{
    QTest::addColumn<QString>("file");
    for (const char *f : {"balloon.bmp", "talk_a.bmp", "talk_b.bmp"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

bool isSkinOrLine(QRgb c) { return c != kDarkGrey && c != kWhite; }
bool isSkin(QRgb c) { return c == kDarkRed || c == 0xff808000 || c == 0xffff0000 || c == 0xffffff00; }
} // namespace

class tst_faces : public QObject {
    Q_OBJECT
private slots:
    void format_data() { addFaceRows(); }
    void format()
    {
        QFETCH(QString, file);
        const testutil::BmpHeader h = testutil::bmpHeader(file);
        QCOMPARE(h.width, 250);
        QCOMPARE(h.height, 300);
        QCOMPARE(h.bitCount, 4);
        QCOMPARE(h.compression, 0);
        QCOMPARE(h.palette, testutil::standardPalette());
        QCOMPARE(testutil::loadAsset(file).size(), QSize(250, 300));
    }

    void onlyFaceColours_data() { addFaceRows(); }
    void onlyFaceColours()
    {
        QFETCH(QString, file);
        const QImage img = testutil::loadAsset(file);
        QVERIFY(!img.isNull());
        const QList<QRgb> allowed = {kBlack,     kDarkRed, 0xff808000, 0xffff0000,
                                     0xffffff00, kWhite,   0xffc0c0c0, kDarkGrey};
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!allowed.contains(img.pixel(x, y)))
                    QFAIL(qPrintable(QStringLiteral("%1,%2 is #%3").arg(x).arg(y).arg(img.pixel(x, y), 0, 16)));
    }

    // The head fills the lower left, cut by the left edge, clear of the ground above and right.
    void headPlacement_data() { addFaceRows(); }
    void headPlacement()
    {
        QFETCH(QString, file);
        const QImage img = testutil::loadAsset(file);
        for (int y = 150; y < 300; ++y)
            QVERIFY2(isSkinOrLine(img.pixel(0, y)), qPrintable(QString::number(y)));
        QCOMPARE(testutil::countColour(img, QRect(0, 100, 160, 6), kDarkGrey), 160 * 6);
        int top = -1, right = -1;
        for (int y = 100; y < 300 && top < 0; ++y)
            for (int x = 0; x < 160; ++x)
                if (isSkin(img.pixel(x, y))) {
                    top = y;
                    break;
                }
        for (int y = 100; y < 300; ++y)
            for (int x = 0; x < 175; ++x)
                if (isSkin(img.pixel(x, y)))
                    right = std::max(right, x);
        QVERIFY2(top >= 105 && top <= 113, qPrintable(QString::number(top)));
        QVERIFY2(right >= 150 && right <= 160, qPrintable(QString::number(right)));
    }

    void balloonLabelAreaIsWhite()
    {
        const QImage img = testutil::loadAsset(QStringLiteral("balloon.bmp"));
        const QRect label(QPoint(35, 57), QPoint(212, 89));
        QCOMPARE(testutil::countColour(img, label, kWhite), label.width() * label.height());
    }

    // Across its widest row the oval is white almost edge to edge, closed by a black outline.
    void balloonOval()
    {
        const QImage img = testutil::loadAsset(QStringLiteral("balloon.bmp"));
        QCOMPARE(testutil::countColour(img, QRect(8, 72, 231, 1), kWhite), 231);
        QCOMPARE(img.pixel(0, 72), kDarkGrey);
        QCOMPARE(img.pixel(249, 72), kDarkGrey);
        int left = 8, right = 238;
        while (left > 0 && img.pixel(left - 1, 72) == kWhite)
            --left;
        while (right < 249 && img.pixel(right + 1, 72) == kWhite)
            ++right;
        QCOMPARE(img.pixel(left - 1, 72), kBlack);
        QCOMPARE(img.pixel(right + 1, 72), kBlack);
        // Inside from top to bottom, ground above and below.
        QCOMPARE(testutil::countColour(img, QRect(120, 50, 1, 47), kWhite), 47);
        QCOMPARE(img.pixel(120, 44), kDarkGrey);
        QCOMPARE(img.pixel(120, 102), kDarkGrey);
    }

    // The tail leaves the oval at the lower right, runs down the right and ends beside the mouth.
    void balloonTail_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("leaving the oval") << QPoint(199, 100);
        QTest::newRow("down the right") << QPoint(207, 150);
        QTest::newRow("curving left") << QPoint(195, 200);
        QTest::newRow("beside the face") << QPoint(156, 218);
    }
    void balloonTail()
    {
        QFETCH(QPoint, at);
        const QImage img = testutil::loadAsset(QStringLiteral("balloon.bmp"));
        QCOMPARE(img.pixel(at), kWhite);
        QCOMPARE(testutil::loadAsset(QStringLiteral("talk_a.bmp")).pixel(at), kDarkGrey);
    }

    // The talking frames show the head alone: no balloon, no white anywhere above the head.
    void talkFramesHaveNoBalloon_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("A") << QStringLiteral("talk_a.bmp");
        QTest::newRow("B") << QStringLiteral("talk_b.bmp");
    }
    void talkFramesHaveNoBalloon()
    {
        QFETCH(QString, file);
        const QImage img = testutil::loadAsset(file);
        QCOMPARE(img.pixel(120, 72), kDarkGrey);
        QCOMPARE(testutil::countColour(img, QRect(0, 0, 250, 105), kDarkGrey), 250 * 105);
        QCOMPARE(testutil::countColour(img, QRect(170, 105, 80, 195), kDarkGrey), 80 * 195);
    }

    void talkFramesDifferOnlyInMouth()
    {
        const QImage a = testutil::loadAsset(QStringLiteral("talk_a.bmp"));
        const QImage b = testutil::loadAsset(QStringLiteral("talk_b.bmp"));
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    QVERIFY2(kMouthBox.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    ++differing;
                }
        QCOMPARE(differing, 77);
        // A shows lower teeth that B's lip covers.
        QVERIFY(testutil::countColour(a, kMouthBox, kWhite) > 20);
        QCOMPARE(testutil::countColour(b, kMouthBox, kWhite), 0);
    }

    // The program's icon, and the same head drawn for the icon theme's other sizes.
    void icon_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("program's 32 px") << QStringLiteral("fibwright.ico") << 32;
        for (const int size : {16, 22, 24, 48})
            QTest::addRow("theme's %d px", size) << QStringLiteral("fibwright-%1.ico").arg(size) << size;
    }

    void icon()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QByteArray bytes = testutil::readFile(testutil::assetPath(file));
        QVERIFY(bytes.size() > 22 + 40);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 2), quint16(1)); // an icon
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 4), quint16(1)); // one image
        QCOMPARE(int(uchar(bytes[6])), size); // its directory entry's width and height
        QCOMPARE(int(uchar(bytes[7])), size);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22 + 14), quint16(4));

        const QImage img = testutil::loadAsset(file);
        const int last = size - 1;
        QCOMPARE(img.size(), QSize(size, size));
        for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(img.pixel(corner)), 0);
        int opaque = 0, white = 0;
        QRect head;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb c = img.pixel(x, y);
                if (qAlpha(c) == 0)
                    continue;
                QVERIFY2(c == kDarkRed || c == kWhite, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++opaque;
                white += c == kWhite;
                head |= QRect(x, y, 1, 1);
            }
        // The head fills the square but its corners; white is only the lights on it.
        QCOMPARE(head, QRect(0, 0, size, size));
        QVERIFY2(opaque > size * size * 3 / 4, qPrintable(QString::number(opaque)));
        QVERIFY(white > 0 && white < opaque / 4);
    }
};

QTEST_GUILESS_MAIN(tst_faces)
#include "tst_faces.moc"
