// Which monitor a centring uses, on the offscreen platform with two 640 x 480 screens side by side
// (at 0,0 and 640,0; the platform chooses which is primary): the primary one at start, afterwards
// the one holding the centre of the window hidden just before, and the primary one when that
// window is on no screen at all.
#include "platform/centring.h"
#include "platform/form.h"

#include <QApplication>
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
    void screens();
    void monitorOfTheWindowLeft_data();
    void monitorOfTheWindowLeft();
};

void tst_centring::screens()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QVERIFY(primary() == QRect(0, 0, 640, 480) || primary() == QRect(640, 0, 640, 480));
}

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
        platform::centreOnScreen(w); // as every window is before it is first shown
        w.move(at);                  // where the user put it
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.hide();
    }
    platform::Form next(platform::FrameKind::Thin, kWidth, kHeight);
    platform::centreOnScreen(next);
    QCOMPARE(next.size(), QSize(302, 202));
    const QRect monitor = onPrimary ? primary() : other();
    QCOMPARE(next.pos(), monitor.topLeft() + QPoint((640 - 302) / 2, (480 - 202) / 2));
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
