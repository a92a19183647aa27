#include "excuse/excuses.h"
#include "excuse/makeexcuse.h"
#include "fixture.h"
#include "platform/random/rnd.h"
#include "recorder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <array>
#include <cmath>
#include <limits>
#include <set>

using namespace testutil;

class tst_excuse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }
    void tableHoldsTheTexts();
    void pick_data();
    void pick();
    void pickIsUniform();
    void clockSeedsDiffer();
    void requestOrder();
    void framesOnScreen();
    void newCaptionPaintedOnce();
    void clickDuringRequestWaits();
    void requestRestoresHomeLayoutFromAnyState();
};

// The table has 101 slots for 100 texts: slot 0 stays empty and text i of the file, counted from
// 1, sits in slot i. Sizing must leave every slot blank before the fill.
void tst_excuse::tableHoldsTheTexts()
{
    const QStringList expected = readLines(dataPath(QStringLiteral("excuses.txt")));
    QCOMPARE(expected.size(), 100);
    QStringList table;
    fib::sizeExcuses(table);
    QCOMPARE(table.size(), 101);
    for (const QString &slot : table)
        QVERIFY(slot.isEmpty());
    fib::fillExcuses(table);
    QVERIFY(table[0].isEmpty());
    for (int i = 1; i <= 100; ++i)
        QCOMPARE(table[i], expected[i - 1]);
}

// The rows fit the whole part of 100 * r, plus 1: 0.5 gives 50 + 1 = 51, and the largest float
// below one still gives 100, so the index stays within the table.
void tst_excuse::pick_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("index");
    QTest::newRow("zero") << 0.0f << 1;
    QTest::newRow("just below 0.01") << std::nextafter(0.01f, 0.0f) << 1;
    // The float nearest 0.01 lies slightly below it, so 100 * r reaches 1 only when rounded to
    // single precision; the same product kept in double would give index 1.
    QTest::newRow("0.01") << 0.01f << 2;
    QTest::newRow("half") << 0.5f << 51;
    QTest::newRow("0.99") << 0.99f << 100;
    QTest::newRow("largest below one") << std::nextafter(1.0f, 0.0f) << 100;
}

void tst_excuse::pick()
{
    QFETCH(float, r);
    QFETCH(int, index);
    QCOMPARE(fib::pickIndex(r), index);
}

// The fixed seed makes the draws repeatable, so the outcome does not vary from run to run.
void tst_excuse::pickIsUniform()
{
    // Chi-square over 100 cells with 100,000 draws: 99 degrees of freedom, 0.1 % critical value 148.2.
    platform::randomizeWith(12345);
    // One cell more than there are texts, so an index can be used as it is; cell 0 must stay at
    // zero.
    QList<int> counts(101, 0);
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float r = platform::rnd();
        QVERIFY(r >= 0.0f && r < 1.0f);
        ++counts[fib::pickIndex(r)];
    }
    QCOMPARE(counts[0], 0);
    // Each cell expects 100000 / 100 = 1000 draws; one holding 1030 adds 30 * 30 / 1000 = 0.9 to
    // the sum.
    double chi = 0;
    for (int i = 1; i <= 100; ++i)
        chi += std::pow(counts[i] - draws / 100.0, 2) / (draws / 100.0);
    QVERIFY2(chi < 148.2, qPrintable(QString::number(chi)));
}

void tst_excuse::clockSeedsDiffer()
{
    // Reseeded a moment apart, the generator starts somewhere new each time: three draws (72
    // bits) tell the sequences apart where a shared seed would repeat them.
    std::set<std::array<float, 3>> starts;
    for (int i = 0; i < 1000; ++i) {
        platform::randomize();
        starts.insert({platform::rnd(), platform::rnd(), platform::rnd()});
    }
    QCOMPARE(starts.size(), size_t(1000));
}

void tst_excuse::requestOrder()
{
    Started s;
    fib::Main &m = s.main();
    Recorder r;
    r.watchMain(m);
    Traces traces;
    clickAt(m.client(), m.DBPush2);
    QStringList expected{"mnuhelp off",    "Label2 hidden",  "DBPush1 hidden", "DBPush2 hidden",
                         "DBPush3 hidden", "DBPush4 hidden", "Label1 hidden"};
    for (int pass = 0; pass < 5; ++pass)
        expected << "Main refresh: A" << "Main refresh: B";
    // Hiding the about controls, hidden already, changes nothing and shows nowhere.
    expected << "Main refresh: balloon" << "Label1 shown" << "mnuhelp on" << "Label2 shown"
             << "DBPush1 shown"
             << "DBPush2 shown" << "DBPush3 shown" << "DBPush4 shown";
    QCOMPARE(r.steps.mid(0, r.steps.size() - 1), expected);
    const QString last = r.steps.last();
    QVERIFY(last.startsWith(QLatin1String("Label1 := ")));
    const QStringList texts = readLines(dataPath(QStringLiteral("excuses.txt")));
    QVERIFY(texts.contains(last.mid(10)));
    // The excuse shown is the one at the index the request picked.
    const QRegularExpression end(QStringLiteral("^fibwright.request: end: excuse (\\d+)$"));
    const QStringList ends = traces.lines.filter(end);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(m.Label1->caption(), texts.at(end.match(ends.first()).captured(1).toInt() - 1));
}

void tst_excuse::framesOnScreen()
{
    Started s;
    fib::Main &m = s.main();
    // On the offscreen platform the window's backing store is the screen: grab it after each
    // forced repaint.
    QList<QImage> frames;
    connect(&m, &platform::Form::refreshed, this,
            [&] { frames << m.screen()->grabWindow(m.winId()).toImage().convertToFormat(QImage::Format_RGB32); });
    clickAt(m.client(), m.DBPush2);
    QCOMPARE(frames.size(), 11);
    const QPoint client = m.client()->mapTo(&m, QPoint(0, 0));
    const QImage a = m.Picture2->picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = m.Picture3->picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage balloon = m.Picture1->picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect clientRect(QPoint(0, 0), m.client()->size());
    for (int i = 0; i < 11; ++i) {
        const QImage shown = frames[i].copy(QRect(client, m.client()->size()));
        const QImage &want = i == 10 ? balloon : (i % 2 == 0 ? a : b);
        // The whole client area is the face picture: no button, label or excuse on any frame.
        QVERIFY2(shown == want.copy(clientRect), qPrintable(QStringLiteral("frame %1").arg(i)));
    }
}

// The spy notes the caption at each paint event of the label. Every paint must already carry the
// final text, so the old excuse never flashes up beside the home layout.
void tst_excuse::newCaptionPaintedOnce()
{
    Started s;
    fib::Main &m = s.main();
    QStringList painted;
    struct Spy : QObject {
        QStringList *out;
        platform::Label *l;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                *out << l->caption();
            return false;
        }
    } spy;
    // Both pointers start out unset and must be filled before the filter is installed, since a
    // paint event reads them.
    spy.out = &painted;
    spy.l = m.Label1;
    m.Label1->installEventFilter(&spy);
    clickAt(m.client(), m.DBPush2);
    QVERIFY(painted.isEmpty()); // nothing of the label is painted while the request runs
    QTRY_VERIFY(!painted.isEmpty());
    for (const QString &c : painted)
        QCOMPARE(c, m.Label1->caption());
}

void tst_excuse::clickDuringRequestWaits()
{
    Started s;
    fib::Main &m = s.main();
    int requests = 0, running = 0, overlap = 0;
    connect(&m, &platform::Form::refreshed, this, [&] {
        // A second click arrives while the first request runs.
        if (requests == 1 && running == 1)
            QCoreApplication::postEvent(m.DBPush2, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                                   m.DBPush2->mapToGlobal(QPointF(5, 5)),
                                                                   Qt::LeftButton, Qt::LeftButton, {}));
    });
    connect(m.DBPush2, &QAbstractButton::clicked, this, [&] {
        ++requests;
        overlap = std::max(overlap, ++running);
    }, Qt::DirectConnection);
    m.DBPush2->disconnect(&s.program);
    fib::ExcuseTable table;
    connect(m.DBPush2, &QAbstractButton::clicked, &m, [&s, &table, &running] {
        fib::Main_handlers::DBPush2_Click(s.program, table);
        --running;
    });
    clickAt(m.client(), m.DBPush2);
    QCOMPARE(requests, 1);
    QTest::mouseRelease(m.DBPush2, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    QCOMPARE(overlap, 1);
}

void tst_excuse::requestRestoresHomeLayoutFromAnyState()
{
    Started s;
    fib::Main &m = s.main();
    // Whatever the state of the about controls before, the request ends in the home layout.
    m.Picture7->show();
    m.Command1->show();
    m.Label3->show();
    fib::ExcuseTable table;
    fib::Main_handlers::DBPush2_Click(s.program, table);
    QVERIFY(!m.Picture7->isVisible() && !m.Command1->isVisible() && !m.Label3->isVisible());
    QVERIFY(m.DBPush1->isVisible() && m.DBPush2->isVisible() && m.DBPush3->isVisible() && m.DBPush4->isVisible());
    QVERIFY(m.Label1->isVisible() && m.Label2->isVisible() && m.mnuhelp->isEnabled());
    QCOMPARE(m.picture().cacheKey(), m.Picture1->picture().cacheKey());
}

QTEST_MAIN(tst_excuse)
#include "tst_excuse.moc"
