// What assistive technology is told: every control's role, name and description (from
// tests/data/accessible.tsv, the captions from the design tables), what each window says as it
// opens, and the text fields as a screen reader reads them.
#include "fixture.h"
#include "help/frmhelp.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/controls/accessible.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace testutil;

namespace {

platform::Form &goTo(fib::Program &p, const QString &where)
{
    if (where == QLatin1String("about"))
        p.main().DBPush3->click();
    if (where == QLatin1String("dialog") || where == QLatin1String("note"))
        p.main().DBPush4->click();
    if (where == QLatin1String("dialog"))
        return p.excuseInfo();
    if (where == QLatin1String("note")) {
        p.excuseInfo().txtWhoFrom->setText(QStringLiteral("Ann"));
        p.excuseInfo().txtTo->setText(QStringLiteral("Bob"));
        p.excuseInfo().txtDesk->setText(QStringLiteral("cy"));
        p.excuseInfo().DBPush1->click();
        return p.note();
    }
    if (where == QLatin1String("help")) {
        p.main().mnuhelp->action()->trigger();
        return p.help();
    }
    return p.main();
}

// What the notifications of the program said, in order.
class Heard : public QObject {
public:
    Heard() { qApp->installEventFilter(this); }
    QStringList said;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("platform_announcer"))
            said << static_cast<QWidget *>(o)->accessibleName();
        return false;
    }
};

// Each notification shown, into the same list as the focus.
class ShowOrder : public QObject {
public:
    explicit ShowOrder(QList<QObject *> &seen) : seen_(seen) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("platform_announcer"))
            seen_ << o;
        return false;
    }

private:
    QList<QObject *> &seen_;
};

QString captionOf(const QString &window, const QString &control)
{
    for (const LayoutRow &r : layoutRows())
        if (r.window == window && r.control == control)
            return r.caption;
    return {};
}

QList<QStringList> accessibleRows()
{
    QList<QStringList> rows;
    for (const QString &line : readLines(dataPath(QStringLiteral("accessible.tsv"))))
        if (!line.startsWith(QLatin1Char('#')))
            rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

class tst_accessible : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }

    void tableCoversEveryControl();
    void controlsNamedByWhatIsSeen_data();
    void controlsNamedByWhatIsSeen();
    void windowsSayWhatTheyShow_data();
    void windowsSayWhatTheyShow();
    void saidAfterTheFocus();
    void textFieldReadWhole();
    void textFieldWrittenWithinItsLimit();
    void fieldReachedByKeyFocusedFirst_data();
    void fieldReachedByKeyFocusedFirst();
};

void tst_accessible::tableCoversEveryControl()
{
    QStringList inTable;
    for (const QStringList &r : accessibleRows()) {
        QCOMPARE(r.size(), 7);
        inTable << r[0] + QLatin1Char('.') + r[1];
    }
    for (const LayoutRow &r : layoutRows())
        QVERIFY2(inTable.contains(r.window + QLatin1Char('.') + r.control), qPrintable(r.window + "." + r.control));
}

void tst_accessible::controlsNamedByWhatIsSeen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    for (const QStringList &r : accessibleRows())
        if (r.size() == 7 && r[2] != QLatin1String("-"))
            QTest::addRow("%s.%s", qPrintable(r[0]), qPrintable(r[1]))
                << r[0] << r[1] << r[2] << r[3] << r[4] << r[5] << r[6];
}

void tst_accessible::controlsNamedByWhatIsSeen()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, where);
    QFETCH(QString, role);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // The captions of the table are the design's, but for the note's labels, which are filled.
    const bool filled = window == QLatin1String("excuseme") && control.startsWith(QLatin1String("lbl"));
    if (!filled && control != QLatin1String("mnuhelp"))
        QCOMPARE(caption, captionOf(window, control));
    Started s;
    platform::Form &w = goTo(s.program, where);
    QAccessibleInterface *a = nullptr;
    if (control == QLatin1String("mnuhelp")) {
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(w.menuBar());
        for (int i = 0; i < bar->childCount(); ++i)
            if (bar->child(i)->object() == s.main().mnuhelp->action())
                a = bar->child(i);
    } else {
        QWidget *c = w.client()->findChild<QWidget *>(control);
        QVERIFY(c && c->isVisible());
        if (auto *label = qobject_cast<platform::Label *>(c))
            QCOMPARE(label->caption(), caption);
        if (auto *button = qobject_cast<QAbstractButton *>(c))
            QCOMPARE(button->text(), caption);
        a = QAccessible::queryAccessibleInterface(c);
    }
    QVERIFY(a);
    const std::map<QString, QAccessible::Role> roles{{QStringLiteral("button"), QAccessible::Button},
                                                     {QStringLiteral("label"), QAccessible::StaticText},
                                                     {QStringLiteral("graphic"), QAccessible::Graphic},
                                                     {QStringLiteral("text"), QAccessible::EditableText},
                                                     {QStringLiteral("menu item"), QAccessible::MenuItem}};
    QCOMPARE(a->role(), roles.at(role));
    QCOMPARE(a->text(QAccessible::Name), name);
    QVERIFY2(a->text(QAccessible::Name).startsWith(platform::spokenCaption(caption)),
             "the name starts with the caption");
    QCOMPARE(a->text(QAccessible::Description), description);
}

void tst_accessible::windowsSayWhatTheyShow_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("inOrder"); // what is said, each piece after the one before
    QTest::newRow("note") << "note"
                          << QStringList{"FROM THE DESK OF CY",
                                         "Dear Bob,",
                                         "Please excuse Ann,",
                                         "`Go Ahead, Make An Excuse!!'",
                                         "Sincerely Yours, cy",
                                         "Ctrl+P",
                                         "Ctrl+S"};
    QStringList help{captionOf(QStringLiteral("frmHelp"), QStringLiteral("Label1"))};
    for (const auto &[button, label] : {std::pair{"Exit", "lblExit"},
                                        {"Make Excuses", "lblReveal"},
                                        {"Print Excuse", "lblPrinter"},
                                        {"About Me", "lblAbout"}})
        help << QStringLiteral("The %1 button: %2")
                    .arg(QLatin1String(button), captionOf(QStringLiteral("frmHelp"), QLatin1String(label)));
    QTest::newRow("help") << "help" << help;
    QTest::newRow("about") << "about"
                           << QStringList{
                                  platform::spokenCaption(captionOf(QStringLiteral("Main"), QStringLiteral("Label3"))),
                                  QStringLiteral("Quillmoor Software")};
    QTest::newRow("dialog: nothing") << "dialog" << QStringList{};
}

void tst_accessible::windowsSayWhatTheyShow()
{
    QFETCH(QString, where);
    QFETCH(QStringList, inOrder);
    Started s;
    activate(s.main());
    Heard heard;
    platform::Form &w = goTo(s.program, where);
    activate(w);
    if (inOrder.isEmpty()) {
        QCOMPARE(heard.said, QStringList());
        return;
    }
    QCOMPARE(heard.said.size(), 1);
    qsizetype at = 0;
    for (const QString &piece : inOrder) {
        at = heard.said[0].indexOf(piece, at);
        QVERIFY2(at >= 0, qPrintable(piece + " in " + heard.said[0]));
    }
    // Once: not again when the window comes back to the front.
    QWidget other;
    other.show();
    activate(other);
    activate(w);
    QCOMPARE(heard.said.size(), 1);
}

// Qt tells assistive technology of a new focus right after QApplication::focusChanged; what it
// tells of before that, a screen reader hears before the focus.
class Order : public QObject {
public:
    Order()
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { seen << now; });
    }
    QList<QObject *> seen;
};

void tst_accessible::saidAfterTheFocus()
{
    // A screen reader cuts short what it says for what it is told next: the note is read after
    // the focus came to its button, which the window gives once it is active.
    Started s;
    activate(s.main());
    Order order;
    Heard heard;
    ShowOrder shows(order.seen);
    fib::excuseme &n = static_cast<fib::excuseme &>(goTo(s.program, QStringLiteral("note")));
    activate(n);
    auto *voice = n.findChild<QWidget *>(QStringLiteral("platform_announcer"));
    QVERIFY(voice);
    QVERIFY(order.seen.contains(n.DBPush2));
    QCOMPARE(order.seen.indexOf(voice), order.seen.size() - 1);
    QVERIFY(order.seen.indexOf(n.DBPush2) < order.seen.indexOf(voice));
    // News for a window hidden before it was said is not said when it is shown again.
    heard.said.clear();
    n.hide();
    n.show();
    platform::announce(n, QStringLiteral("stale"));
    n.hide();
    n.show();
    activate(n);
    QCOMPARE(heard.said, QStringList());
}

void tst_accessible::textFieldReadWhole()
{
    // Any single-line field, the file dialog's too: one run of attributes over the whole text, so
    // that a reader that reads run by run reads every character.
    setupLook();
    platform::installAccessibility();
    QLineEdit field;
    field.setText(QStringLiteral("Alice"));
    field.selectAll();
    QAccessibleTextInterface *t = QAccessible::queryAccessibleInterface(&field)->textInterface();
    QVERIFY(t);
    for (int offset : {0, 4, 5}) {
        int start = -1, end = -1;
        t->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 5));
    }
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    QCOMPARE(t->text(start, end), QStringLiteral("Alice"));
    field.setCursorPosition(2);
    QCOMPARE(t->textAtOffset(-2, QAccessible::CharBoundary, &start, &end), QStringLiteral("i"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&field)->text(QAccessible::Value), QStringLiteral("Alice"));
}

void tst_accessible::textFieldWrittenWithinItsLimit()
{
    // What assistive technology writes into a name field keeps to the field's 20 characters.
    Started s;
    fib::frmExcuseInfo &d = static_cast<fib::frmExcuseInfo &>(goTo(s.program, QStringLiteral("dialog")));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(d.txtTo);
    a->setText(QAccessible::Value, QStringLiteral("Bob"));
    QCOMPARE(d.txtTo->text(), QStringLiteral("Bob"));
    a->setText(QAccessible::Value, QString(21, QLatin1Char('x')));
    QCOMPARE(d.txtTo->text(), QStringLiteral("Bob"));
    a->editableTextInterface()->insertText(3, QStringLiteral("by"));
    QCOMPARE(d.txtTo->text(), QStringLiteral("Bobby"));
    a->editableTextInterface()->insertText(0, QString(16, QLatin1Char('x')));
    QCOMPARE(d.txtTo->text(), QStringLiteral("Bobby"));
}

void tst_accessible::fieldReachedByKeyFocusedFirst_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << "txtWhoFrom" << int(Qt::Key_Tab);
    QTest::newRow("Shift+Tab") << "txtDesk" << int(Qt::Key_Backtab);
}

void tst_accessible::fieldReachedByKeyFocusedFirst()
{
    // Told of the field's selection before its focus, a screen reader says nothing of the field.
    QFETCH(QString, from);
    QFETCH(int, key);
    Started s;
    fib::frmExcuseInfo &d = static_cast<fib::frmExcuseInfo &>(goTo(s.program, QStringLiteral("dialog")));
    activate(d);
    d.txtTo->setText(QStringLiteral("Bob"));
    d.client()->findChild<QWidget *>(from)->setFocus(Qt::OtherFocusReason);
    Order order;
    QObject selection; // stands for the field's selection in the order
    connect(d.txtTo, &QLineEdit::selectionChanged, &order, [&] { order.seen << &selection; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(order.seen, (QList<QObject *>{d.txtTo, &selection})); // the focus, then the selection
    QCOMPARE(d.txtTo->selectedText(), QStringLiteral("Bob"));
}

QTEST_MAIN(tst_accessible)
#include "tst_accessible.moc"
