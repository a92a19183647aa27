#include "fixture.h"
#include "help/frmhelp.h"
#include "recorder.h"

#include <QAccessible>
#include <QtTest>

using namespace testutil;

class tst_help : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }
    void helpAndReturnOrders();
    void centredOnceOnly();
    void texts_data();
    void texts();
    void picturesSharedWithMain();
    void closeActsAsReturn();
    void notOfferedWhenBusyOrAbout();
};

void tst_help::helpAndReturnOrders()
{
    Started s;
    fib::Program &p = s.program;
    Recorder r;
    r.watchMain(p.main());
    r.watchWindowNamed(QStringLiteral("frmHelp"));
    QVERIFY(!windowMade(QStringLiteral("frmHelp"))); // made at its first use
    p.main().mnuhelp->action()->trigger();
    QCOMPARE(r.steps, (QStringList{"Main hide", "frmHelp show", "Label1 := Go Ahead, Make An Excuse!"}));
    QVERIFY(centred(&p.help()));
    QCOMPARE(r.shownAt.value("frmHelp"), p.help().frameGeometry().topLeft()); // centred before it was shown
    r.clear();
    clickAt(p.help().client(), p.help().DBPush1);
    QCOMPARE(r.steps, (QStringList{"frmHelp hide", "Main show"}));
}

void tst_help::centredOnceOnly()
{
    Started s;
    fib::Program &p = s.program;
    p.main().move(p.main().pos() + QPoint(-60, 40));
    const QPoint mainAt = p.main().pos();
    fib::Main_handlers::mnuhelp_Click(p);
    QVERIFY(QTest::qWaitForWindowExposed(&p.help()));
    const QPoint helpAt = p.help().pos();
    fib::frmHelp_handlers::DBPush1_Click(p);
    QCOMPARE(p.main().pos(), mainAt); // not centred again
    p.help().move(helpAt + QPoint(30, 30));
    fib::Main_handlers::mnuhelp_Click(p);
    QCOMPARE(p.help().pos(), helpAt + QPoint(30, 30)); // no second centring
    fib::frmHelp_handlers::DBPush1_Click(p);
}

void tst_help::texts_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    for (const LayoutRow &row : layoutRows())
        if (row.window == QLatin1String("frmHelp") && row.kind == QLatin1String("label"))
            QTest::newRow(qPrintable(row.control)) << row.control << row.caption;
}

void tst_help::texts()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    Started s;
    auto *l = s.program.help().client()->findChild<platform::Label *>(label);
    QCOMPARE(l->caption(), text);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
    QCOMPARE(a->text(QAccessible::Name), text);
    // Every line of it is inside the label's box.
    const QFontMetrics fm(l->font());
    // For example, three lines in a font 15 pixels high need a label at least 45 pixels high.
    QVERIFY(l->lines().size() * fm.height() <= l->height());
}

void tst_help::picturesSharedWithMain()
{
    Started s;
    fib::frmHelp &h = s.program.help();
    fib::Main &m = s.main();
    const struct {
        platform::PictureBox *image;
        platform::DBPush *button;
    } pairs[] = {{h.imgExit, m.DBPush1}, {h.imgReveal, m.DBPush2}, {h.imgPrinter, m.DBPush4}, {h.imgAbout, m.DBPush3}};
    for (const auto &pr : pairs) {
        QCOMPARE(pr.image->picture().toImage(), pr.button->picture().toImage());
        // The picture inside a 1-px black frame.
        QCOMPARE(pr.image->size(), pr.image->picture().size() + QSize(2, 2));
        const QImage shown = pr.image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect inside = shown.rect().adjusted(1, 1, -1, -1);
        QCOMPARE(shown.copy(inside), pr.image->picture().toImage().convertToFormat(QImage::Format_RGB32));
        for (const QPoint corner : {inside.topLeft() - QPoint(1, 1), inside.bottomRight() + QPoint(1, 1)})
            QCOMPARE(shown.pixelColor(corner), QColor(Qt::black));
    }
    QCOMPARE(h.DBPush1->caption(), QStringLiteral(" Vendor      Version"));
    QCOMPARE(h.DBPush1->caption().size(), 20);
    // Icon and caption both lie inside the button.
    QVERIFY(h.DBPush1->rect().contains(h.DBPush1->pictureRect()));
    QVERIFY(h.DBPush1->rect().adjusted(2, 0, -2, 0).contains(h.DBPush1->captionRect()));
    QCOMPARE(h.DBPush1->picture().toImage().convertToFormat(QImage::Format_ARGB32),
             loadAsset(QStringLiteral("fibwright.ico")));
    // Both bands are cut off at the right edge of the client area.
    QVERIFY(h.lblHelp->geometry().right() >= h.client()->width() - 1);
    QVERIFY(h.Label1->geometry().right() >= h.client()->width());
}

void tst_help::closeActsAsReturn()
{
    Started s;
    fib::Program &p = s.program;
    fib::Main_handlers::mnuhelp_Click(p);
    QVERIFY(QTest::qWaitForWindowExposed(&p.help()));
    p.help().close(); // what a window manager's close request does
    QVERIFY(!p.help().isVisible());
    QVERIFY(p.main().isVisible());
}

void tst_help::notOfferedWhenBusyOrAbout()
{
    Started s;
    fib::Main &m = s.main();
    fib::Main_handlers::DBPush3_Click(s.program);
    QVERIFY(!m.mnuhelp->isEnabled());
    m.mnuhelp->action()->trigger(); // a disabled action does not run its command
    QVERIFY(!windowMade(QStringLiteral("frmHelp")));
    fib::Main_handlers::Command1_Click(s.program);
    int frames = 0;
    bool offeredWhileBusy = false;
    connect(&m, &platform::Form::refreshed, this, [&] {
        ++frames;
        offeredWhileBusy |= m.mnuhelp->isEnabled();
    });
    clickAt(m.client(), m.DBPush2);
    QCOMPARE(frames, 11);
    QVERIFY(!offeredWhileBusy);
    QVERIFY(m.mnuhelp->isEnabled());
}

QTEST_MAIN(tst_help)
#include "tst_help.moc"
