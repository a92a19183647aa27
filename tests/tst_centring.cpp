// Which monitor a centring uses, on the offscreen platform with two 640 x 480 screens side by side
// (at 0,0 and 640,0; the platform chooses which is primary): the primary one at start, afterwards
// the one holding the centre of the window hidden just before, and the primary one when that
// window is on no screen at all. And which frame a window is centred by under each window manager
// of the desktops, from what each was seen to say and draw (tests/data/frames.tsv).
#include "platform/controls/form.h"
#include "platform/placement/centring.h"
#include "platform/placement/framechoice.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>

namespace {
// A window without a title bar, 300 x 200 inside its 1-px border: 302 x 202 outside.
constexpr int kWidth = 300 * 15, kHeight = 200 * 15;

enum Where { OnPrimary, OnOther, StraddlingIntoPrimary, OffEveryScreen };

QRect primary() { return QGuiApplication::primaryScreen()->geometry(); }
QRect other() { return primary().left() == 0 ? QRect(640, 0, 640, 480) : QRect(0, 0, 640, 480); }

// Where the user puts a window before leaving it.
QPoint place(Where where)
{
    switch (where) {
    case OnPrimary:
        return primary().topLeft() + QPoint(20, 30);
    case OnOther:
        return other().topLeft() + QPoint(20, 30);
    case StraddlingIntoPrimary: // its corner on the other screen, most of it on the primary
        return primary().left() == 0 ? QPoint(-100, 30) : QPoint(540, 30);
    case OffEveryScreen:
        return {-2000, -2000};
    }
    return {};
}
} // namespace

class tst_centring : public QObject {
    Q_OBJECT
private slots:
    void monitorOfTheWindowLeft_data();
    void monitorOfTheWindowLeft();
    void frameUnderEachManager_data();
    void frameUnderEachManager();
};

void tst_centring::monitorOfTheWindowLeft_data()
{
    QTest::addColumn<QList<int>>("left"); // where each window shown and hidden before stood
    QTest::addColumn<bool>("onPrimary");  // whether the next centring goes on the primary screen
    QTest::newRow("nothing left yet: the primary") << QList<int>{} << true;
    QTest::newRow("left on the other monitor") << QList<int>{OnOther} << false;
    QTest::newRow("left on the primary") << QList<int>{OnPrimary} << true;
    QTest::newRow("its centre counts, not its corner") << QList<int>{StraddlingIntoPrimary} << true;
    QTest::newRow("the one hidden last counts") << QList<int>{OnPrimary, OnOther} << false;
    QTest::newRow("left on no monitor: the primary") << QList<int>{OnOther, OffEveryScreen} << true;
}

void tst_centring::monitorOfTheWindowLeft()
{
    QFETCH(QList<int>, left);
    QFETCH(bool, onPrimary);
    std::vector<std::unique_ptr<platform::Form>> before;
    for (int where : left) {
        const QPoint at = place(Where(where));
        auto &w = *before.emplace_back(std::make_unique<platform::Form>(platform::FrameKind::Thin, kWidth, kHeight));
        platform::centreOnScreen(w, w.frameKind()); // as every window is before it is first shown
        w.move(at);                  // where the user put it
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.hide();
    }
    platform::Form next(platform::FrameKind::Thin, kWidth, kHeight);
    platform::centreOnScreen(next, next.frameKind());
    QCOMPARE(next.size(), QSize(302, 202));
    const QRect monitor = onPrimary ? primary() : other();
    QCOMPARE(next.pos(), monitor.topLeft() + QPoint((640 - 302) / 2, (480 - 202) / 2));
}

namespace {
std::optional<QMargins> margins(const QString &text)
{
    const QStringList v = text.split(QLatin1Char(','));
    if (v.size() != 4)
        return std::nullopt;
    return QMargins(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
}
} // namespace

void tst_centring::frameUnderEachManager_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("firstLooks");
    QTest::addColumn<QStringList>("laterLooks");
    QTest::addColumn<QString>("drawn");
    QFile f(QStringLiteral(FIB_TEST_DATA_DIR "/frames.tsv"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList c = line.split(QLatin1Char('\t'));
        QCOMPARE(c.size(), 7);
        QTest::addRow("%s %s, %s window", qPrintable(c[0]), qPrintable(c[1]), qPrintable(c[2]))
            << (c[2] == QLatin1String("titled")) << c[3] << c[4].split(QStringLiteral("; "))
            << c[5].split(QStringLiteral("; ")) << c[6];
        ++rows;
    }
    QVERIFY(rows > 0);
}

// Two centrings of a window under one window manager, through the centring's own choice: asked
// for the frame where it asks, placed by what it returns, then shown each look in turn and moved
// by any frame it returns. Each centring ends by the frame the manager drew, moving the window at
// most once; the second goes by what the first saw and is right before the map.
void tst_centring::frameUnderEachManager()
{
    QFETCH(bool, titled);
    QFETCH(QString, answer);
    QFETCH(QStringList, firstLooks);
    QFETCH(QStringList, laterLooks);
    QFETCH(QString, drawn);
    const QMargins truth = *margins(drawn);
    platform::FrameChoice choice(titled);
    for (int show = 1; show <= 2; ++show) {
        const bool asks = choice.ask(false);
        QCOMPARE(asks, titled && show == 1);
        const QMargins placedBy = choice.placeBy(asks ? margins(answer) : std::nullopt);
        QMargins frame = placedBy;
        int moves = 0;
        for (const QString &look : show == 1 ? firstLooks : laterLooks) {
            const QStringList kv = look.split(QLatin1Char(' '));
            QCOMPARE(kv.size(), 2);
            platform::FrameLook l;
            l.managerSetsExtents = kv[0] == QLatin1String("extents");
            (l.managerSetsExtents ? l.extents : l.frameWindow) = margins(kv[1]);
            if (const std::optional<QMargins> again = choice.seen(l)) {
                frame = *again;
                ++moves;
            }
        }
        QVERIFY2(moves <= 1, qPrintable(QString::number(moves)));
        QCOMPARE(frame, truth);
        if (show == 2)
            QCOMPARE(placedBy, truth);
        choice.hidden();
    }
}

int main(int argc, char **argv)
{
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/tst_centring-XXXXXX.json"));
    if (!config.open())
        return 2;
    config.write(R"({"screens": [
        {"name": "L", "x": 0, "y": 0, "width": 640, "height": 480, "logicalDpi": 96},
        {"name": "R", "x": 640, "y": 0, "width": 640, "height": 480, "logicalDpi": 96}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    tst_centring t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_centring.moc"
