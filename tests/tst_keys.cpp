// The program without a mouse: the keys of each window act through the very handlers of their
// buttons, hidden controls take no key, the focus lands on a shown control after a layout switch,
// and what assistive technology is told about each window.
#include "fixture.h"
#include "help/frmhelp.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/controls/accessible.h"
#include "recorder.h"

#include <QAccessible>
#include <QAction>
#include <QMessageBox>
#include <QtTest>

using namespace testutil;

class tst_keys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A print server that is not there: printing fails at once, and says so.
        qputenv("CUPS_SERVER", "/nonexistent/fibwright-tests/cups.sock");
        setupLook();
    }
    void cleanup();

    void keysActAsTheirButtons_data();
    void keysActAsTheirButtons();
    void keysThatDoNothing_data();
    void keysThatDoNothing();
    void focusAfterLayoutSwitches_data();
    void focusAfterLayoutSwitches();
    void hiddenControlsTakeNoKeys();
    void windowsToAssistiveTechnology_data();
    void windowsToAssistiveTechnology();
    void excuseAnnouncedOnce();
};

namespace {

enum class Where { Home, About, Dialog, Note, Help };

// Brings a started program to the window or layout `where`, as the mouse would.
platform::Form &goTo(fib::Program &p, Where where)
{
    switch (where) {
    case Where::Home:
        break;
    case Where::About:
        p.main().DBPush3->click();
        break;
    case Where::Dialog:
        p.main().DBPush4->click();
        return p.excuseInfo();
    case Where::Note:
        p.main().DBPush4->click();
        p.excuseInfo().DBPush1->click();
        return p.note();
    case Where::Help:
        p.main().mnuhelp->action()->trigger();
        return p.help();
    }
    return p.main();
}

void watchAll(Recorder &r, fib::Program &p)
{
    r.watchMain(p.main());
    r.watchWindow(QStringLiteral("frmHelp"), &p.help());
    r.watchWindow(QStringLiteral("frmExcuseInfo"), &p.excuseInfo());
    r.watchWindow(QStringLiteral("excuseme"), &p.note());
}

QWidget *keyTarget(QWidget &window)
{
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == &window ? f : &window;
}

// Calls back for every widget shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QWidget *)> f) : f_(std::move(f)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType())
            f_(static_cast<QWidget *>(o));
        return false;
    }

private:
    std::function<void(QWidget *)> f_;
};

} // namespace

void tst_keys::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w))
            delete w;
}

void tst_keys::keysActAsTheirButtons_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button"); // the button of that window whose click the key is
    const int none = Qt::NoModifier;
    QTest::newRow("about: Escape is OK") << int(Where::About) << int(Qt::Key_Escape) << none << "Command1";
    QTest::newRow("about: Return on OK") << int(Where::About) << int(Qt::Key_Return) << none << "Command1";
    QTest::newRow("about: Enter on OK") << int(Where::About) << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                        << "Command1";
    QTest::newRow("home: Return on Print Excuse") << int(Where::Home) << int(Qt::Key_Return) << none << "DBPush4";
    QTest::newRow("dialog: Escape is No") << int(Where::Dialog) << int(Qt::Key_Escape) << none << "DBPush2";
    QTest::newRow("dialog: Return on Yes") << int(Where::Dialog) << int(Qt::Key_Return) << none << "DBPush1";
    QTest::newRow("note: Escape is Bye") << int(Where::Note) << int(Qt::Key_Escape) << none << "DBPush2";
    QTest::newRow("note: Return on Bye") << int(Where::Note) << int(Qt::Key_Return) << none << "DBPush2";
    QTest::newRow("note: Ctrl+P is Hi") << int(Where::Note) << int(Qt::Key_P) << int(Qt::ControlModifier) << "DBPush1";
    QTest::newRow("help: Escape is the return button") << int(Where::Help) << int(Qt::Key_Escape) << none << "DBPush1";
    QTest::newRow("help: Return on the return button") << int(Where::Help) << int(Qt::Key_Return) << none << "DBPush1";
}

void tst_keys::keysActAsTheirButtons()
{
    QFETCH(int, where);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    // The same path twice, in a program of its own each time: once the button clicked, once the key.
    QStringList byClick, byKey;
    for (QStringList *steps : {&byClick, &byKey}) {
        Started s;
        platform::Form &w = goTo(s.program, Where(where));
        activate(w);
        auto *b = w.client()->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        if (steps == &byKey && key == Qt::Key_Return)
            b->setFocus(Qt::TabFocusReason); // Return presses the focused button
        Recorder r;
        watchAll(r, s.program);
        if (steps == &byClick) {
            b->click();
            QCoreApplication::processEvents();
            QVERIFY(!r.steps.isEmpty());
        } else {
            QTest::keyClick(keyTarget(w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCoreApplication::processEvents();
            QCOMPARE(r.steps, byClick);
        }
        *steps = r.steps;
    }
}

void tst_keys::keysThatDoNothing_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("home: Escape") << int(Where::Home) << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("home: Ctrl+P") << int(Where::Home) << int(Qt::Key_P) << int(Qt::ControlModifier);
    QTest::newRow("dialog: Return in a field") << int(Where::Dialog) << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("dialog: Ctrl+P") << int(Where::Dialog) << int(Qt::Key_P) << int(Qt::ControlModifier);
    QTest::newRow("note: Shift+Escape") << int(Where::Note) << int(Qt::Key_Escape) << int(Qt::ShiftModifier);
}

void tst_keys::keysThatDoNothing()
{
    QFETCH(int, where);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Started s;
    platform::Form &w = goTo(s.program, Where(where));
    activate(w);
    Recorder r;
    watchAll(r, s.program);
    QTest::keyClick(keyTarget(w), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    QCOMPARE(r.steps, QStringList());
    QVERIFY(w.isVisible());
}

void tst_keys::focusAfterLayoutSwitches_data()
{
    QTest::addColumn<QString>("from");   // the button with the focus
    QTest::addColumn<QStringList>("keys"); // Space on it, then on whatever has the focus next
    QTest::addColumn<QString>("focus");  // where the focus is once all is done
    QTest::addColumn<int>("excuses");    // requests made
    // The button used is shown again at the end of the request: the focus never leaves it.
    QTest::newRow("Make Excuses twice") << "DBPush2" << QStringList{"space", "space"} << "DBPush2" << 2;
    QTest::newRow("About Me: OK") << "DBPush3" << QStringList{"space"} << "Command1" << 0;
    QTest::newRow("About Me, OK: the first button") << "DBPush3" << QStringList{"space", "space"} << "DBPush4" << 0;
    QTest::newRow("About Me, Escape") << "DBPush3" << QStringList{"space", "escape"} << "DBPush4" << 0;
}

void tst_keys::focusAfterLayoutSwitches()
{
    QFETCH(QString, from);
    QFETCH(QStringList, keys);
    QFETCH(QString, focus);
    QFETCH(int, excuses);
    Started s;
    fib::Main &m = s.main();
    activate(m);
    QWidget *start = m.client()->findChild<QWidget *>(from);
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    int requests = 0;
    connect(m.Label1, &platform::Label::captionChanged, this,
            [&requests](const QString &c) { requests += c != fib::kPromptText; });
    QStringList focusedOn;
    auto watch = connect(qApp, &QApplication::focusChanged, this, [&focusedOn](QWidget *, QWidget *now) {
        focusedOn << (now ? now->objectName() : QStringLiteral("(none)"));
    });
    for (const QString &k : keys) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused, qPrintable(QStringLiteral("no focus for %1 after %2").arg(k, focusedOn.join(u','))));
        QTest::keyClick(focused, k == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    disconnect(watch);
    QCOMPARE(focusName(), focus);
    QVERIFY(QApplication::focusWidget()->isVisible());
    QCOMPARE(requests, excuses);
    QVERIFY(!windowMade(QStringLiteral("frmExcuseInfo"))); // no key reached Print Excuse
    // Straight to where it goes, through no control of the layout being left.
    for (const QString &f : std::as_const(focusedOn))
        QVERIFY2(f == QLatin1String("Command1") || f == QLatin1String("DBPush4"), qPrintable(focusedOn.join(u',')));
    QVERIFY(s.program.main().isVisible());
}

void tst_keys::hiddenControlsTakeNoKeys()
{
    // Keys that arrive before the focus has moved on from the controls a switch hid (the user is
    // quicker than the event loop) reach a control that is no longer there: they do nothing.
    Started s;
    fib::Main &m = s.main();
    activate(m);
    m.DBPush4->setFocus(Qt::TabFocusReason);
    m.DBPush3->click(); // the about layout; its events not yet handled
    QCOMPARE(QApplication::focusWidget(), m.DBPush4);
    Recorder r;
    watchAll(r, s.program);
    for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(m.DBPush4, k);
    m.DBPush2->setEnabled(false);
    QTest::keyClick(m.DBPush2, Qt::Key_Space);
    QCOMPARE(r.steps, QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), m.Command1);
}

void tst_keys::windowsToAssistiveTechnology_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("Main") << int(Where::Home) << int(QAccessible::Window) << "Fibwright 1.23";
    QTest::newRow("dialog") << int(Where::Dialog) << int(QAccessible::Dialog) << "Excuse Information";
    QTest::newRow("note") << int(Where::Note) << int(QAccessible::Window) << "Excuse note";
    QTest::newRow("help") << int(Where::Help) << int(QAccessible::Window) << "Help On Fibwright 1.23";
}

void tst_keys::windowsToAssistiveTechnology()
{
    QFETCH(int, where);
    QFETCH(int, role);
    QFETCH(QString, name);
    Started s;
    platform::Form &w = goTo(s.program, Where(where));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&w);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), name);
}

void tst_keys::excuseAnnouncedOnce()
{
    // What screen readers read: a notification that shows (the bridge tells them of each show).
    // It is said once the events of the moment are out.
    Started s;
    fib::Main &m = s.main();
    activate(m);
    QStringList said;
    ShowWatch watch([&said](QWidget *w) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (a && a->role() == QAccessible::Notification)
            said << a->text(QAccessible::Name);
    });
    qApp->installEventFilter(&watch);
    m.DBPush2->click();
    QCOMPARE(said, QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(said, QStringList{m.Label1->caption()});
    m.DBPush2->click();
    QCoreApplication::processEvents();
    QCOMPARE(said.size(), 2);
    QCOMPARE(said.last(), m.Label1->caption());
    // The about layout says its own words, not the excuse.
    m.DBPush3->click();
    m.Command1->click();
    QCoreApplication::processEvents();
    QCOMPARE(said.size(), 3);
    QVERIFY(!said.last().contains(m.Label1->caption()));
    // Main shown again (after the dialog, say) does not say its last excuse again.
    m.hide();
    m.show();
    activate(m);
    QCOMPARE(said.size(), 3);
    // The voice is no control: nothing to click or tab to, nothing to see.
    auto *voice = m.findChild<QWidget *>(QStringLiteral("platform_announcer"));
    QVERIFY(voice);
    QCOMPARE(voice->size(), QSize(0, 0));
    QCOMPARE(voice->focusPolicy(), Qt::NoFocus);
    // Nothing is said from a hidden window.
    m.hide();
    platform::announce(m, QStringLiteral("unheard"));
    QCoreApplication::processEvents();
    QCOMPARE(said.size(), 3);
}

QTEST_MAIN(tst_keys)
#include "tst_keys.moc"
