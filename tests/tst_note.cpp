/*
 * Takes a note through its whole life: the main window opens the question dialog, the dialog's yes
 * fills and shows the note, and the note's Bye leads back to the main window. The tests either
 * click buttons or call the handlers directly, and then compare captions, window positions and the
 * ordered steps a Recorder gathers. Tests that need the program start their own in a Started, so
 * captions and typed names do not pass from one to the next. The paper and PDF tests work through
 * environment variables instead, which belong to the whole process and are therefore cleared again
 * on leaving. Saved notes are judged from outside, by running pdftotext and pdftoppm on the files.
 */
#include "fixture.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/print/paper.h"
#include "recorder.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

using namespace testutil;

// Qt Test runs the private slots in the order declared here and calls a slot once for each row of
// the slot with the same name plus _data. initTestCase runs once before them all, so the look is
// set up before any window is made.
class tst_note : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }
    void printExcuseOrder();
    void messageLooksAlikeOnEveryRelease();
    void yesFillsTheNote_data();
    void yesFillsTheNote();
    void yesOrder();
    void noKeepsTheExcuse();
    void byeReturnsWhereMainWas();
    void firstFrameShowsTheNewNote();
    void initialCaptions();
    void everyExcuseFitsTheReasonBox();
    void namesShowWholeLetters();
    void fieldsAreSafe_data();
    void fieldsAreSafe();
    void closingActsAsNoAndBye();
    void dialogFocusAndTabOrder();
    void copyPutsTheNoteOnTheClipboard_data();
    void copyPutsTheNoteOnTheClipboard();
    void savedNotesPaper_data();
    void savedNotesPaper();
    void savedNoteReadsAsWritten_data();
    void savedNoteReadsAsWritten();
};

// Sets the texts directly, with no key or clipboard events, so it does not exercise what
// fieldsAreSafe tests. Each setText that changes a field emits textChanged; a test that records
// txtDesk has to fill first and connect afterwards.
static void fill(fib::frmExcuseInfo &d, const QString &who, const QString &to, const QString &desk)
{
    d.txtWhoFrom->setText(who);
    d.txtTo->setText(to);
    d.txtDesk->setText(desk);
}

// The main window has to be gone before the dialog appears, so the order of the two steps is
// compared and not just the final state. The window is watched by name because asking the program
// for the dialog would already make it and spoil the check that it does not exist yet.
void tst_note::printExcuseOrder()
{
    Started s;
    fib::Program &p = s.program;
    Recorder r;
    r.watchWindow(QStringLiteral("Main"), &p.main());
    r.watchWindowNamed(QStringLiteral("frmExcuseInfo"));
    QVERIFY(!windowMade(QStringLiteral("frmExcuseInfo"))); // made at its first use
    clickAt(p.main().client(), p.main().DBPush4);
    QCOMPARE(r.steps, (QStringList{"Main hide", "frmExcuseInfo show"}));
    QVERIFY(centred(&p.excuseInfo()));
    // The place at the moment of showing equals the place now, so the dialog was centred before it
    // was shown and did not jump afterwards.
    QCOMPARE(r.shownAt.value("frmExcuseInfo"), p.excuseInfo().frameGeometry().topLeft());
    // Centred again at every use, even after the user moved it.
    fib::frmExcuseInfo_handlers::DBPush2_Click(p);
    // Off centre by 50 px each way, so the check below can pass only if the next opening moves the
    // dialog back.
    p.excuseInfo().move(p.excuseInfo().pos() + QPoint(50, 50));
    fib::Main_handlers::DBPush4_Click(p);
    QVERIFY(centred(&p.excuseInfo()));
}

// The first three columns are typed, the last three are what the note must show. To and From gain
// a comma only when something was typed; the desk's name is put in capitals and gets no comma.
void tst_note::yesFillsTheNote_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("lblFrom");
    QTest::addColumn<QString>("lblTo");
    QTest::addColumn<QString>("lblDeskOf");
    QTest::newRow("names") << "Billy" << "Mr. Smith" << "jane doe" << "Billy," << "Mr. Smith," << "JANE DOE";
    QTest::newRow("empty") << "" << "" << "" << "" << "" << "";
    // Blanks count as something typed: three of them become three blanks and a comma, where an
    // empty field stays empty.
    QTest::newRow("three blanks") << "   " << "   " << "   " << "   ," << "   ," << "   ";
    // Capitals can be longer than what was typed: each ß becomes SS, so 11 characters turn into
    // 13. The way back cannot be had by lowering the case, which is why the typed text is compared
    // as well.
    QTest::newRow("sharp s grows") << "Straße" << "Ærø" << "straße groß" << "Straße," << "Ærø," << "STRASSE GROSS";
    QTest::newRow("accents and greek") << "é" << "Δ" << "élodie ωμέγα" << "é," << "Δ," << "ÉLODIE ΩΜΈΓΑ";
    QTest::newRow("right to left") << "שלום" << "مرحبا" << "سلام" << "שלום," << "مرحبا," << "سلام";
    QTest::newRow("emoji") << "😀" << "x😀" << "ok 😀" << "😀," << "x😀," << "OK 😀";
}

void tst_note::yesFillsTheNote()
{
    QFETCH(QString, who);
    QFETCH(QString, to);
    QFETCH(QString, desk);
    QFETCH(QString, lblFrom);
    QFETCH(QString, lblTo);
    QFETCH(QString, lblDeskOf);
    Started s;
    fib::Program &p = s.program;
    // The note takes its reason from the main window's label, so the excuse is set there before
    // the dialog opens. On the note it stands between a backquote and an apostrophe.
    p.main().Label1->setCaption(QStringLiteral("For the next week."));
    fib::Main_handlers::DBPush4_Click(p);
    fill(p.excuseInfo(), who, to, desk);
    clickAt(p.excuseInfo().client(), p.excuseInfo().DBPush1);
    fib::excuseme &n = p.note();
    QCOMPARE(n.lblFrom->caption(), lblFrom);
    QCOMPARE(n.lblTo->caption(), lblTo);
    QCOMPARE(n.lblDeskOf->caption(), lblDeskOf);
    QCOMPARE(n.lblSincerely->caption(), desk);
    QCOMPARE(n.lblReason->caption(), QStringLiteral("`For the next week.'"));
    QCOMPARE(p.excuseInfo().txtDesk->text(), desk); // given back exactly as typed
    QVERIFY(n.isVisible() && !p.excuseInfo().isVisible() && !p.main().isVisible());
    QVERIFY(centred(&n));
    // The next use of the dialog shows the texts typed before.
    fib::excuseme_handlers::DBPush2_Click(p);
    // Bye hides the note and brings the main window back, then the dialog opens a second time. It
    // is the same dialog, and neither yes nor Bye may have cleared or changed its fields.
    fib::Main_handlers::DBPush4_Click(p);
    QCOMPARE(p.excuseInfo().txtWhoFrom->text(), who);
    QCOMPARE(p.excuseInfo().txtTo->text(), to);
    QCOMPARE(p.excuseInfo().txtDesk->text(), desk);
}

// Fixes the exact order of the yes handler's effects. The desk field itself passes through
// capitals: "cy" becomes "CY", the heading label copies it, then "cy" is put back and the
// signature copies that. Swapping any of these steps would put the wrong case on the note.
void tst_note::yesOrder()
{
    Started s;
    fib::Program &p = s.program;
    fib::Main_handlers::DBPush4_Click(p);
    fill(p.excuseInfo(), QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("cy"));
    Recorder r;
    r.watchWindow(QStringLiteral("frmExcuseInfo"), &p.excuseInfo());
    connect(p.excuseInfo().txtDesk, &QLineEdit::textChanged, &r,
            [&r](const QString &t) { r.steps << QStringLiteral("txtDesk := ") + t; });
    QVERIFY(!windowMade(QStringLiteral("excuseme")));
    // The note does not exist yet, so its labels can only be hooked from this callback, which runs
    // when a window of that name turns up. The cast relies on the name belonging to an excuseme,
    // and the labels must already be made by then.
    r.watchWindowNamed(QStringLiteral("excuseme"), [&r](QWidget *w) {
        auto &note = *static_cast<fib::excuseme *>(w);
        r.watchLabel(QStringLiteral("lblTo"), note.lblTo);
        r.watchLabel(QStringLiteral("lblFrom"), note.lblFrom);
        r.watchLabel(QStringLiteral("lblDeskOf"), note.lblDeskOf);
        r.watchLabel(QStringLiteral("lblReason"), note.lblReason);
        r.watchLabel(QStringLiteral("lblSincerely"), note.lblSincerely);
        QObject::connect(&note, &platform::Form::refreshed, &r,
                         [&r] { r.steps << QStringLiteral("excuseme refresh"); });
    });
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    // The note is shown before its labels are written and refreshed once at the end;
    // firstFrameShowsTheNewNote checks that nothing half written is painted in between. The reason
    // here is the main window's starting caption with two exclamation marks, while Bye later sets
    // one with a single mark.
    QCOMPARE(r.steps, (QStringList{"frmExcuseInfo hide", "excuseme show", "lblTo := Bob,", "lblFrom := Ann,",
                                   "txtDesk := CY", "lblDeskOf := CY", "lblReason := `Go Ahead, Make An Excuse!!'",
                                   "txtDesk := cy", "lblSincerely := cy", "excuseme refresh"}));
    QCOMPARE(r.shownAt.value("excuseme"), p.note().frameGeometry().topLeft());
}

void tst_note::noKeepsTheExcuse()
{
    Started s;
    fib::Program &p = s.program;
    // Moved away from its starting place, so that a main window put back at its default position
    // after the hide and show would be noticed. The position is read back after the move and not
    // computed, as the window system may have adjusted it.
    p.main().move(p.main().pos() + QPoint(40, -30));
    const QPoint at = p.main().pos();
    p.main().Label1->setCaption(QStringLiteral("Okay? Okay!"));
    fib::Main_handlers::DBPush4_Click(p);
    Recorder r;
    r.watchMain(p.main());
    r.watchWindow(QStringLiteral("frmExcuseInfo"), &p.excuseInfo());
    clickAt(p.excuseInfo().client(), p.excuseInfo().DBPush2);
    QCOMPARE(r.steps, (QStringList{"frmExcuseInfo hide", "Main show"}));
    QCOMPARE(p.main().Label1->caption(), QStringLiteral("Okay? Okay!"));
    QCOMPARE(p.main().pos(), at);
}

// Unlike no, Bye resets the excuse. The caption changes before the main window is shown, so the
// old excuse does not flash up, and the window comes back where the user had moved it.
void tst_note::byeReturnsWhereMainWas()
{
    Started s;
    fib::Program &p = s.program;
    p.main().move(p.main().pos() + QPoint(-50, 20));
    const QPoint at = p.main().pos();
    fib::Main_handlers::DBPush4_Click(p);
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    Recorder r;
    r.watchMain(p.main());
    r.watchWindow(QStringLiteral("excuseme"), &p.note());
    clickAt(p.note().client(), p.note().DBPush2);
    QCOMPARE(r.steps, (QStringList{"excuseme hide", "Label1 := Go Ahead, Make An Excuse!", "Main show"}));
    QCOMPARE(p.main().pos(), at);
}

// A window shown before its labels are set could paint once with old captions. Such a frame would
// read "lblTo|lblSincerely", since labels start with their own names as captions, where each
// painted frame must read "Bob,|cy".
void tst_note::firstFrameShowsTheNewNote()
{
    Started s;
    fib::Program &p = s.program;
    fib::Main_handlers::DBPush4_Click(p);
    fill(p.excuseInfo(), QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("cy"));
    QStringList painted;
    bool hooked = false;
    Recorder r;
    r.watchWindowNamed(QStringLiteral("excuseme"), [&](QWidget *) {
        struct Spy : QObject {
            QStringList *out;
            fib::excuseme *n;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Notes what the labels hold at the moment of each paint, then returns false so
                // that the paint itself goes ahead as usual.
                if (e->type() == QEvent::Paint)
                    *out << n->lblTo->caption() + QLatin1Char('|') + n->lblSincerely->caption();
                return false;
            }
        };
        auto *spy = new Spy;
        // The note owns the spy, so the filter lives as long as the window it watches and needs no
        // delete.
        spy->setParent(&p.note());
        spy->out = &painted;
        spy->n = &p.note();
        p.note().client()->installEventFilter(spy);
        hooked = true;
    });
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    // This and the check for an empty list below keep the test from passing idly: without a hook
    // or a paint, the loop over the frames would compare nothing.
    QVERIFY(hooked);
    QVERIFY(QTest::qWaitForWindowExposed(&p.note()));
    QVERIFY(!painted.isEmpty());
    for (const QString &frame : painted)
        QCOMPARE(frame, QStringLiteral("Bob,|cy"));
}

// Asking for the note makes it without showing or filling it, so these are the captions before any
// yes. Each label carries its own object name until then.
void tst_note::initialCaptions()
{
    Started s;
    fib::excuseme &n = s.program.note();
    for (auto *l : {n.lblDeskOf, n.lblTo, n.lblFrom, n.lblReason, n.lblSincerely})
        QCOMPARE(l->caption(), l->objectName());
    QVERIFY(!n.lblReason->autoFillBackground());
    QVERIFY(n.lblTo->autoFillBackground());
    QCOMPARE(n.DBPush1->caption(), QStringLiteral("Hi"));
    QCOMPARE(n.DBPush2->caption(), QStringLiteral("Bye"));
    // Hi can be clicked but is skipped by the Tab key, which leaves Bye as the button the keyboard
    // reaches.
    QVERIFY(!(n.DBPush1->focusPolicy() & Qt::TabFocus));
    QVERIFY(n.DBPush2->focusPolicy() & Qt::TabFocus);
    for (auto *l : {n.lblDeskOf, n.lblTo, n.lblFrom, n.lblReason, n.lblSincerely})
        QCOMPARE(l->focusPolicy(), Qt::NoFocus);
}

// Tries the two prompts and each line of excuses.txt in the label's real font, with the quotes the
// note puts round them, since these take width too and can push a word to the next line.
void tst_note::everyExcuseFitsTheReasonBox()
{
    Started s;
    platform::Label *l = s.program.note().lblReason;
    QStringList texts{QStringLiteral("Go Ahead, Make An Excuse!!"), QStringLiteral("Go Ahead, Make An Excuse!")};
    texts << readLines(dataPath(QStringLiteral("excuses.txt")));
    const QFontMetrics fm(l->font());
    for (const QString &t : texts) {
        l->setCaption(QLatin1Char('`') + t + QLatin1Char('\''));
        const QStringList lines = l->lines();
        // Three lines of 35 px from a first baseline 26 px down, descenders included, fit in 125.
        QVERIFY2(lines.size() <= 3, qPrintable(t));
        // Joining the lines with one blank must give the caption back. A word dropped at the end,
        // or broken in the middle and so gaining a blank, would make the two differ.
        QCOMPARE(lines.join(QLatin1Char(' ')), l->caption());
    }
    // The third baseline lies at 26 + 70 = 96 px, so in a box 125 px high the font's descenders
    // may take up to 29 px.
    QVERIFY(26 + 2 * 35 + fm.descent() <= l->height());
}

void tst_note::namesShowWholeLetters()
{
    Started s;
    fib::excuseme &n = s.program.note();
    // Tall capitals and ascenders start inside each one-line box.
    for (auto *l : {n.lblTo, n.lblFrom, n.lblSincerely}) {
        l->setCaption(QStringLiteral("Bartholomew Kidd,"));
        const QImage img = l->grab().toImage();
        // Searches downwards for the first row with a dark pixel. Ink in row 0 would mean letters
        // cut off by the top edge, and a label with no ink at all leaves -1; both fail the check
        // that the row is at least 1.
        int top = -1;
        for (int y = 0; y < img.height() && top < 0; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    top = y;
                    break;
                }
        QVERIFY2(top >= 1, qPrintable(l->objectName() + QStringLiteral(" starts at row %1").arg(top)));
    }
}

// A field holds at most 20 UTF-16 units, but the cut must not fall inside what a reader sees as
// one character. Rows give what is pasted and what the field must keep of it.
void tst_note::fieldsAreSafe_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("21 letters") << QString(21, QLatin1Char('a')) << QString(20, QLatin1Char('a'));
    // The emoji takes two units, making 21 in all. Cutting at 20 would leave half a surrogate
    // pair, so the whole emoji goes and 19 letters stay.
    QTest::newRow("emoji at the limit") << QString(19, QLatin1Char('a')) + QStringLiteral("😀")
                                        << QString(19, QLatin1Char('a'));
    // Here the cut at 20 would keep the "e" and lose its accent, which is a different letter; both
    // are dropped together.
    QTest::newRow("combining mark at the limit")
        << QString(19, QLatin1Char('a')) + QStringLiteral("e\u0301") << QString(19, QLatin1Char('a'));
    // Tab, bell and line break vanish without a blank in their place, so the letters close up.
    QTest::newRow("control characters") << QStringLiteral("a\tb\u0007c\nd") << QStringLiteral("abcd");
    QTest::newRow("right to left") << QStringLiteral("שלום עולם") << QStringLiteral("שלום עולם");
}

void tst_note::fieldsAreSafe()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    Started s;
    fib::Program &p = s.program;
    fib::Main_handlers::DBPush4_Click(p);
    QVERIFY(QTest::qWaitForWindowExposed(&p.excuseInfo()));
    for (platform::TextBox *box : {p.excuseInfo().txtWhoFrom, p.excuseInfo().txtTo, p.excuseInfo().txtDesk}) {
        box->clear();
        box->setFocus();
        // Goes through the real clipboard and paste(), the way text from outside gets in. The
        // typing that follows then tries to pass the limit: after 19 letters one more z fits,
        // after 20 none does.
        QGuiApplication::clipboard()->setText(pasted);
        box->paste();
        QCOMPARE(box->text(), kept);
        QTest::keyClicks(box, QStringLiteral("zzzz"));
        QVERIFY(box->text().size() <= 20);
    }
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    for (auto *l : {p.note().lblTo, p.note().lblFrom, p.note().lblSincerely, p.note().lblDeskOf}) {
        const QFontMetrics fm(l->font());
        // Blanks at the ends of a line may hang over, so the width is measured without them. A
        // line of a single character is excused because it cannot be broken any further.
        for (const QString &line : l->lines())
            QVERIFY(fm.horizontalAdvance(line.trimmed()) <= l->width() || line.size() == 1);
    }
}

// Closing a window must do what its way-back button does, or the program would be left with no
// window showing. The dialog closes like no and keeps the excuse; the note closes like Bye and
// resets it to the prompt.
void tst_note::closingActsAsNoAndBye()
{
    Started s;
    fib::Program &p = s.program;
    p.main().Label1->setCaption(QStringLiteral("Okay? Okay!"));
    fib::Main_handlers::DBPush4_Click(p);
    p.excuseInfo().close();
    QVERIFY(!p.excuseInfo().isVisible() && p.main().isVisible());
    QCOMPARE(p.main().Label1->caption(), QStringLiteral("Okay? Okay!"));
    fib::Main_handlers::DBPush4_Click(p);
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    p.note().close();
    QVERIFY(!p.note().isVisible() && p.main().isVisible());
    QCOMPARE(p.main().Label1->caption(), fib::kPromptText);
}

void tst_note::dialogFocusAndTabOrder()
{
    Started s;
    fib::Program &p = s.program;
    fib::Main_handlers::DBPush4_Click(p);
    fib::frmExcuseInfo &d = p.excuseInfo();
    // Focus widgets exist only in the active window, so the dialog must be active before the first
    // one is read.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.txtWhoFrom);
    QStringList order{focusName()};
    for (int i = 0; i < 4; ++i) {
        QWidget *focused = QApplication::focusWidget();
        // Checked before each key press, because sending Tab to a null widget would crash; the
        // message lists the fields reached so far.
        QVERIFY2(focused, qPrintable(QStringLiteral("no focus after ") + order.join(u',')));
        QTest::keyClick(focused, Qt::Key_Tab);
        order << focusName();
    }
    QCOMPARE(order, (QStringList{"txtWhoFrom", "txtTo", "txtDesk", "DBPush1", "DBPush2"}));
    // A screen reader names each field by its question, and each button by its caption.
    const struct {
        QWidget *w;
        const char *name;
    } named[] = {{d.txtWhoFrom, "This Note Excuses:"},
                 {d.txtTo, "This Excuse Is Being Sent To:"},
                 {d.txtDesk, "This Excuse Is From The Desk Of:"},
                 {d.DBPush1, "Yes, I Want This Excuse"},
                 {d.DBPush2, "No, Don't Give This Excuse"},
                 {p.note().DBPush1, "Hi"},
                 {p.note().DBPush2, "Bye"}};
    for (const auto &n : named)
        QCOMPARE(QAccessible::queryAccessibleInterface(n.w)->text(QAccessible::Name), QString::fromUtf8(n.name));
}

// The text has one line per label in reading order: desk, to, from, reason, signature. Labels that
// are empty or blank give no line at all, so the text has no gaps.
void tst_note::copyPutsTheNoteOnTheClipboard_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("text");
    QTest::newRow("a whole note") << "Billy" << "Mr. Smith" << "jane doe"
                                  << "JANE DOE\nMr. Smith,\nBilly,\n`For the next week.'\njane doe";
    QTest::newRow("names left empty") << "" << "" << "" << "`For the next week.'";
    // The desk and the signature are blanks only and drop out. The three blanks in "to" became "
    // ," on the note, which is trimmed to the lone comma.
    QTest::newRow("blank names") << "" << "   " << "   " << ",\n`For the next week.'";
}

// Ctrl+C on the note: its picture as shown and its words, one label a line; the screen stays
// as it was.
void tst_note::copyPutsTheNoteOnTheClipboard()
{
    QFETCH(QString, who);
    QFETCH(QString, to);
    QFETCH(QString, desk);
    QFETCH(QString, text);
    Started s;
    fib::Program &p = s.program;
    p.main().Label1->setCaption(QStringLiteral("For the next week."));
    fib::Main_handlers::DBPush4_Click(p);
    fill(p.excuseInfo(), who, to, desk);
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    fib::excuseme &n = p.note();
    n.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&n));
    // A known text replaces whatever an earlier row left there, so a shortcut that does nothing
    // cannot pass on old content.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QImage shown = n.grabClient();

    QTest::keyClick(&n, Qt::Key_C, Qt::ControlModifier);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage() && data->hasText());
    QCOMPARE(data->text(), text);
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // The clipboard may hand the picture back in another pixel format, so both are brought to
    // RGB32 before they are compared.
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(n.grabClient(), shown);
    QVERIFY(n.isVisible() && !p.main().isVisible());
}

// A null byte array leaves its variable unset. An empty size means the answer depends on the
// machine, and the test then works it out by asking again without PAPERCONF. A leading "@" is the
// test's own mark for something other than a plain file.
void tst_note::savedNotesPaper_data()
{
    QTest::addColumn<QByteArray>("papersize");
    QTest::addColumn<QByteArray>("paperconf"); // the text of the file PAPERCONF names
    QTest::addColumn<QSizeF>("points");
    const QByteArray none;
    QTest::newRow("PAPERSIZE letter") << QByteArray("letter") << none << QSizeF(612, 792);
    QTest::newRow("PAPERSIZE in capitals, blanks around") << QByteArray(" Legal ") << none << QSizeF(612, 1008);
    QTest::newRow("PAPERSIZE before PAPERCONF") << QByteArray("a5") << QByteArray("letter\n") << QSizeF(420, 595);
    // Comment lines, empty lines and the rest of a line after "#" are skipped, and the first name
    // found wins, so the letter below it is not used. Executive is 7.25 by 10.5 inches, which at
    // 72 points an inch makes 522 by 756.
    QTest::newRow("PAPERCONF with comments")
        << none << QByteArray("# the office's paper\n\n   executive  # for the boss\nletter\n") << QSizeF(522, 756);
    QTest::newRow("a name not known: A4") << QByteArray("napkin") << none << QSizeF(595, 842);
    QTest::newRow("PAPERCONF holds only comments: A4 or /etc/papersize")
        << none << QByteArray("# nothing\n") << QSizeF();
    // The print system's media names, as a queue's options give them.
    QTest::newRow("media name na_letter") << QByteArray("na_letter_8.5x11in") << none << QSizeF(612, 792);
    QTest::newRow("media name iso_a5") << QByteArray("iso_a5_148x210mm") << none << QSizeF(420, 595);
    // No paper of that name is needed, as the size is read from the name itself: 100 mm x 72 /
    // 25.4 = 283.5 points.
    QTest::newRow("media name of its own size") << QByteArray("om_card_100x150mm") << none << QSizeF(283.5, 425.2);
    QTest::newRow("media name of a size no paper has: A4") << QByteArray("om_dot_1x1mm") << none << QSizeF(595, 842);
    // Files that are no papersize file: read no further than a line, never waited on.
    QTest::newRow("PAPERCONF a device without end: as without it") << none << QByteArray("@/dev/zero") << QSizeF();
    QTest::newRow("PAPERCONF a FIFO: as without it") << none << QByteArray("@fifo") << QSizeF();
    QTest::newRow("PAPERCONF a folder: as without it") << none << QByteArray("@folder") << QSizeF();
    // The name is followed by a megabyte without a line break, so a reader that takes the file
    // line by line has its answer before the long part.
    QTest::newRow("PAPERCONF a long file, its first line")
        << none << QByteArray("legal\n") + QByteArray(1 << 20, 'x') << QSizeF(612, 1008);
}

// The paper a saved note is written on: the system's default as libpaper reads it, else A4.
void tst_note::savedNotesPaper()
{
    QFETCH(QByteArray, papersize);
    QFETCH(QByteArray, paperconf);
    QFETCH(QSizeF, points);
    // Runs however the function is left, including by a failed check, which returns at once.
    // Otherwise the next row would inherit these variables.
    auto restore = qScopeGuard([] {
        qunsetenv("PAPERSIZE");
        qunsetenv("PAPERCONF");
    });
    if (!papersize.isNull())
        qputenv("PAPERSIZE", papersize);
    QTemporaryDir dir;
    if (paperconf == "@/dev/zero") {
        qputenv("PAPERCONF", "/dev/zero");
    } else if (paperconf == "@fifo") {
        // Nobody writes to it: opening it to read would wait for ever.
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("papersize")));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        qputenv("PAPERCONF", fifo);
    } else if (paperconf == "@folder") {
        qputenv("PAPERCONF", QFile::encodeName(dir.path()));
    } else if (!paperconf.isNull()) {
        // The file object ends with this block, which closes it and writes out its buffer before
        // the paper is asked for below.
        QFile f(dir.filePath(QStringLiteral("papersize")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(paperconf);
        qputenv("PAPERCONF", QFile::encodeName(f.fileName()));
    }
    QElapsedTimer t;
    t.start();
    const QSizeF got = platform::systemPaper().size(QPageSize::Point);
    // Only a small file is read: a generous bound that reading a device would break.
    QVERIFY2(t.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
    if (points.isEmpty()) {
        qunsetenv("PAPERCONF");
        points = platform::systemPaper().size(QPageSize::Point);
    }
    // One point of slack covers sizes given in whole points against those computed from
    // millimetres, such as A5's 419.5 for 420.
    QVERIFY2(std::abs(got.width() - points.width()) < 1 && std::abs(got.height() - points.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(got.width()).arg(got.height())));
}

void tst_note::savedNoteReadsAsWritten_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("desk");
    QTest::addColumn<QString>("excuse");
    QTest::addColumn<QString>("words"); // what a reader of the file gets, blanks collapsed
    QTest::newRow("a whole note") << "Billy" << "Mr. Smith" << "jane doe" << "For the next week."
                                  << "FROM THE DESK OF JANE DOE Dear Mr. Smith, Please excuse Billy, "
                                     "`For the next week.' Sincerely Yours, jane doe";
    // The script face joins "ff", "fi" and "th" into one glyph each on screen.
    QTest::newRow("letters the face joins") << "Jeff Griffith" << "Mr. Smith" << "Ruth"
                                            << "Once upon a time. Exactly when I'm not sure. But...."
                                            << "FROM THE DESK OF RUTH Dear Mr. Smith, Please excuse Jeff Griffith, "
                                               "`Once upon a time. Exactly when I'm not sure. But....' Sincerely "
                                               "Yours, Ruth";
    QTest::newRow("other alphabets") << "Δημήτρης" << "Ærø" << "Ольга" << "For the next week."
                                     << "FROM THE DESK OF ОЛЬГА Dear Ærø, Please excuse Δημήτρης, "
                                        "`For the next week.' Sincerely Yours, Ольга";
    // With no names there are no commas after "Dear" and "excuse" either; what remains are the
    // words printed on the paper itself and the reason.
    QTest::newRow("names left empty") << "" << "" << "" << "For the next week."
                                      << "FROM THE DESK OF Dear Please excuse `For the next week.' Sincerely Yours,";
}

// A saved note holds its words as text under its picture, in reading order, and they change no
// pixel of the page: it renders as the window shows the note.
void tst_note::savedNoteReadsAsWritten()
{
    QFETCH(QString, who);
    QFETCH(QString, to);
    QFETCH(QString, desk);
    QFETCH(QString, excuse);
    QFETCH(QString, words);
    // Fixes the page to A4, since the positions computed below depend on its width of 595.276
    // points.
    qputenv("PAPERSIZE", "a4");
    auto restore = qScopeGuard([] { qunsetenv("PAPERSIZE"); });
    Started s;
    fib::Program &p = s.program;
    p.main().Label1->setCaption(excuse);
    fib::Main_handlers::DBPush4_Click(p);
    fill(p.excuseInfo(), who, to, desk);
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    fib::excuseme &n = p.note();
    const QImage shown = n.grabClient().convertToFormat(QImage::Format_RGB32);
    QTemporaryDir dir;
    const QString withWords = dir.filePath(QStringLiteral("note.pdf")),
                  without = dir.filePath(QStringLiteral("bare.pdf"));
    // The same picture is saved twice, with and without the words, so that comparing the two
    // rendered pages shows whether the text layer left a mark.
    QVERIFY(
        platform::savePagePdf(n.renderClient(), {.path = withWords, .title = fib::kNotePdfTitle}, n.pageWords()).ok());
    QVERIFY(platform::savePagePdf(n.renderClient(), {.path = without, .title = fib::kNotePdfTitle}).ok());

    // Returns nothing when the program is missing, takes over 30 seconds or exits with an error,
    // so a failed run shows up as a mismatch in the comparisons that use it.
    const auto output = [](const QString &program, const QStringList &args) {
        QProcess run;
        run.start(program, args);
        return run.waitForFinished(30000) && run.exitCode() == 0 ? run.readAllStandardOutput() : QByteArray();
    };
    QCOMPARE(QString::fromUtf8(output(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                                    withWords, QStringLiteral("-")}))
                 .simplified(),
             words);

    // Each word where the note shows it: within the box of a label, or on the words the paper
    // shows (where the picture has their ink).
    QList<QRectF> places = {QRectF(QPointF(35, 7), QPointF(168, 17)), QRectF(QPointF(25, 27), QPointF(67, 48)),
                            QRectF(QPointF(24, 65), QPointF(130, 86)), QRectF(QPointF(23, 237), QPointF(160, 269))};
    for (const LayoutRow &row : layoutRows())
        if (row.window == QLatin1String("excuseme") && row.kind == QLatin1String("label"))
            places.append(QRectF(row.rect));
    const QString boxes = QString::fromUtf8(
        output(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), withWords, QStringLiteral("-")}));
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)<"));
    // The note is 374 px wide at 64 px an inch, which is 420.75 points and leaves about 87.3 on
    // either side. A word's centre is measured from this corner and scaled by 64/72, so 72 points
    // to the right is 64 px into the note.
    const double leftPt = (595.276 - 374 * 72.0 / 64) / 2, topPt = 72; // the note's corner, in points
    int found = 0;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes)) {
        const QPointF centre((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 - leftPt,
                             (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 - topPt);
        const QPointF inNote = centre * (64.0 / 72);
        QVERIFY2(std::any_of(places.cbegin(), places.cend(), [&](const QRectF &r) { return r.contains(inNote); }),
                 qPrintable(
                     QStringLiteral("\"%1\" at %2,%3 of the note").arg(m.captured(5)).arg(inNote.x()).arg(inNote.y())));
        ++found;
    }
    // Catches words that are missing, doubled or split in two, and keeps the loop above from
    // passing on output in which nothing matched.
    QCOMPARE(found, int(words.split(QLatin1Char(' ')).size()));

    // At 5 page pixels a note pixel, where the renderer draws each as a sharp block.
    constexpr int kScale = 5;
    // pdftoppm appends ".png" to the name it is given, here the PDF's own. 64 x 5 = 320 dots an
    // inch makes each note pixel a block of 5 by 5.
    const auto render = [&](const QString &pdf) {
        const QString png = pdf + QStringLiteral(".png");
        output(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(64 * kScale), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), pdf, pdf});
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    };
    const QImage page = render(withWords);
    // Two null images would be equal, so a failed rendering has to be ruled out before the
    // comparison.
    QVERIFY(!page.isNull());
    QCOMPARE(page, render(without));
    // The note centred across the page, one inch from its top.
    const double left = (page.width() - shown.width() * kScale) / 2.0, top = 64 * kScale;
    // Compares the middle of each block, 2.5 page pixels in, where rounding of the margin by half
    // a pixel cannot reach a neighbour. Differences are counted and judged once, so a failure
    // tells how many pixels are off.
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += page.pixel(int(left + (x + 0.5) * kScale), int(top + (y + 0.5) * kScale)) != shown.pixel(x, y);
    QCOMPARE(wrong, 0);
}

// A warning's picture is the program's own, and its lines follow at 13 px, where Qt 6.4 put the
// lines of the default font's plain text; its words stay what was written.
void tst_note::messageLooksAlikeOnEveryRelease()
{
    const QString words = QStringLiteral("The note was not printed.\n\nThe print server could not be reached.");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Fibwright 1.23"), words, QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *text = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(text);
    // The text has two sentences with an empty line between them: three lines of 13 px, 39 in all.
    QCOMPARE(text->height(), 3 * 13);
    QVERIFY2(box.text().contains(QStringLiteral("The print server could not be reached.")), qPrintable(box.text()));
    // A screen reader reads the words as written.
    QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name), words);
    auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    QVERIFY(icon);
    QCOMPARE(icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
             testutil::loadAsset(QStringLiteral("warning.bmp")));
}

QTEST_MAIN(tst_note)
#include "tst_note.moc"
