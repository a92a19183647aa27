/*
 * Checks the main window and the three windows beside it against stored design tables, then drives
 * the main window with clicks and keys and compares what happens with expected step lists. Apart
 * from the centring test, the tests build a Started of their own, so a caption or layout changed
 * by one does not reach the next. The design tests read their rows from data files and find a
 * control by window name and object name. The behaviour tests bring the program to a state first
 * and attach a Recorder after that, so r.steps holds just the effects of the action under test.
 * The tooltip and the clipboard belong to the whole process, so they are reset explicitly.
 */
#include "fixture.h"
#include "help/frmhelp.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "recorder.h"
#include "windows/centerform.h"

#include <QAccessible>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>
#include <QtTest>

using namespace testutil;

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the slot of the same name without that ending, which then runs once for each row.
class tst_main : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }
    // Runs after each test row. A tip left up by one row would satisfy the visibility check of the
    // next before that row's own tip had appeared.
    void cleanup() { QToolTip::hideText(); }

    void layoutMatchesDesign_data();
    void layoutMatchesDesign();
    void captionsAndTags_data();
    void captionsAndTags();
    void clientSizes_data();
    void clientSizes();
    void startUp();
    void groundAroundTheControls_data();
    void groundAroundTheControls();
    void labelsLieBeneathControls();
    void balloonIsWhiteUnderTheExcuse();
    void everyExcuseFitsTheBalloon();
    void thanksLabelPutsEachPartOnALine();
    void tooltips_data();
    void tooltips();
    void aboutAndOkOrders();
    void commandsByState_data();
    void commandsByState();
    void exitClosesWindowsInOrder();
    void centreFormDoesNotClamp();
    void accessibleNamesAndTabOrder();
    void copyPutsTheExcuseOnTheClipboard_data();
    void copyPutsTheExcuseOnTheClipboard();
};

// Maps a window name from the data tables to the program's window. Any name other than the first
// three yields the note, so a misspelt name shows up as a mismatch against the note and not as an
// unknown window. The callers cast the result down to platform::Form, which holds for all four
// windows.
static QWidget *windowNamed(fib::Program &p, const QString &name)
{
    if (name == QLatin1String("Main"))
        return &p.main();
    if (name == QLatin1String("frmHelp"))
        return &p.help();
    if (name == QLatin1String("frmExcuseInfo"))
        return &p.excuseInfo();
    return &p.note();
}

void tst_main::layoutMatchesDesign_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");
    // One row for each control, named like "Main.Label1", so a failure names the control at fault
    // and a single control can be run alone from the command line.
    for (const LayoutRow &row : layoutRows())
        QTest::addRow("%s.%s", qPrintable(row.window), qPrintable(row.control))
            << row.window << row.control << row.rect;
}

void tst_main::layoutMatchesDesign()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    Started s;
    auto *form = static_cast<platform::Form *>(windowNamed(s.program, window));
    // The search covers direct children of the client area because geometry() is relative to the
    // parent: for a control nested deeper, the rectangle would be measured from another origin
    // than the one in the table.
    QWidget *w = form->client()->findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY2(w, qPrintable(control));
    QCOMPARE(w->geometry(), rect);
}

void tst_main::captionsAndTags_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tag");
    // Rows of other kinds, pictures for example, are left out: the test below can read a text from
    // labels and buttons alone.
    for (const LayoutRow &row : layoutRows())
        if (row.kind.contains(QLatin1String("label")) || row.kind.contains(QLatin1String("button")))
            QTest::addRow("%s.%s", qPrintable(row.window), qPrintable(row.control))
                << row.window << row.control << row.caption << row.tag;
}

void tst_main::captionsAndTags()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QString, tag);
    Started s;
    auto *form = static_cast<platform::Form *>(windowNamed(s.program, window));
    QObject *o = form->client()->findChild<QObject *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY2(o, qPrintable(control));
    // The control's class decides what is compared. Label and DBPush have a caption of their own,
    // DBPush also has its tag checked, and what remains is read as a stock button through text().
    // The tag column is therefore not compared for labels and stock buttons.
    if (auto *l = qobject_cast<platform::Label *>(o)) {
        QCOMPARE(l->caption(), caption);
    } else if (auto *b = qobject_cast<platform::DBPush *>(o)) {
        QCOMPARE(b->caption(), caption);
        QCOMPARE(b->tag(), tag);
    } else {
        QCOMPARE(qobject_cast<QAbstractButton *>(o)->text(), caption);
    }
}

void tst_main::clientSizes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("titled");
    for (const QString &line : readLines(dataPath(QStringLiteral("windows.tsv")))) {
        // Lines starting with # are remarks in the table and give no row.
        if (line.startsWith(QLatin1Char('#')))
            continue;
        // The fields used are 0 for the name, 3 and 4 for the client width and height, and 5 for
        // the frame, which counts as titled if it begins with "title bar". A line needs at least
        // six tab-separated fields, or the indexing below runs past the list.
        const QStringList f = line.split(QLatin1Char('\t'));
        QTest::addRow("%s", qPrintable(f[0]))
            << f[0] << QSize(f[3].toInt(), f[4].toInt()) << f[5].startsWith(QLatin1String("title bar"));
    }
}

void tst_main::clientSizes()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QFETCH(bool, titled);
    Started s;
    auto *form = static_cast<platform::Form *>(windowNamed(s.program, window));
    QCOMPARE(form->client()->size(), size);
    QCOMPARE(form->frameKind() == platform::FrameKind::Titled, titled);
    // The form's own idea of its frame and the flag given to the window system must agree: a
    // window without a title bar must also ask for no system frame, or it would get two.
    QCOMPARE(bool(form->windowFlags() & Qt::FramelessWindowHint), !titled);
    // A thin-framed window is its client area inside a one-pixel border of its own.
    if (!titled)
        QCOMPARE(form->size(), size + QSize(2, 2));
}

void tst_main::startUp()
{
    Started s;
    fib::Main &m = s.main();
    QCOMPARE(m.windowTitle(), QStringLiteral("Fibwright 1.23"));
    // The icon is the picture the icon theme gets, transparent parts and all.
    QCOMPARE(m.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             loadAsset(QStringLiteral("fibwright.ico")));
    // The start-up text ends in two exclamation marks. The OK button later writes a prompt with
    // one, as aboutAndOkOrders checks, so the two strings are not interchangeable.
    QCOMPARE(m.Label1->caption(), QStringLiteral("Go Ahead, Make An Excuse!!"));
    // Equal cache keys mean that both pixmaps share the same data, which is a stricter test than
    // equal pixels and needs no image comparison.
    QCOMPARE(m.picture().cacheKey(), m.Picture1->picture().cacheKey());
    QVERIFY(centred(&m));
    // The load handler gave the Help item exactly one backspace, which puts it at the right end.
    QCOMPARE(m.mnuhelp->caption(), QString(QChar(8)) + QStringLiteral("&Help"));
    QCOMPARE(m.mnuhelp->action()->text(), QStringLiteral("&Help"));
    QVERIFY(m.mnuhelp->isEnabled());
    QMenuBar *bar = m.menuBar();
    // The item's right edge may stop up to 12 pixels short of the bar's width: in a bar 242 wide,
    // right() must be 230 or more. An item placed at the left end would fail by a wide margin.
    const QRect item = bar->actionGeometry(m.mnuhelp->action());
    QVERIFY2(item.right() >= bar->width() - 12,
             qPrintable(QStringLiteral("Help item ends at %1 of %2").arg(item.right()).arg(bar->width())));
    QCOMPARE(m.client()->size(), QSize(242, 282));
    // The bar's height follows from the caption font's design, whatever the rasteriser rounds.
    QCOMPARE(bar->height(), 18);
    // The casts give the braced list a single element type. The controls have different classes,
    // and a range-for cannot deduce a list from mixed pointer types.
    for (QWidget *w :
         {static_cast<QWidget *>(m.DBPush1), static_cast<QWidget *>(m.DBPush2), static_cast<QWidget *>(m.DBPush3),
          static_cast<QWidget *>(m.DBPush4), static_cast<QWidget *>(m.Label1), static_cast<QWidget *>(m.Label2)})
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    // These must start hidden: the controls of the about layout, such as Command1, Picture7 and
    // Label3, and picture holders such as Picture1, whose picture the window itself draws as its
    // background.
    for (QWidget *w :
         {static_cast<QWidget *>(m.Picture1), static_cast<QWidget *>(m.Picture2), static_cast<QWidget *>(m.Picture3),
          static_cast<QWidget *>(m.DBTTip1), static_cast<QWidget *>(m.Command1), static_cast<QWidget *>(m.Picture7),
          static_cast<QWidget *>(m.Label3)})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
}

void tst_main::labelsLieBeneathControls()
{
    Started s;
    for (auto *form :
         {static_cast<platform::Form *>(&s.main()), static_cast<platform::Form *>(&s.program.help()),
          static_cast<platform::Form *>(&s.program.excuseInfo()), static_cast<platform::Form *>(&s.program.note())}) {
        bool seenControl = false;
        // Qt keeps child widgets in stacking order, the lowest first, so walking children() goes
        // from bottom to top. Once a control that is not a label has been seen, a later label
        // would cover it and fails the check.
        for (QObject *o : form->client()->children()) {
            // The list of children can also hold objects that are not widgets, which have no place
            // in the stacking order.
            if (!o->isWidgetType())
                continue;
            const bool label = qobject_cast<platform::Label *>(o);
            QVERIFY2(!(label && seenControl), qPrintable(o->objectName() + QStringLiteral(" lies above a control")));
            seenControl |= !label;
        }
    }
    // The OK button stands above the about splash.
    const QObjectList kids = s.main().client()->children();
    // A higher index means nearer the top. Below the splash, the OK button would be covered and
    // could not be clicked to leave the about layout.
    QVERIFY(kids.indexOf(s.main().Command1) > kids.indexOf(s.main().Picture7));
}

void tst_main::groundAroundTheControls_data()
{
    QTest::addColumn<QSize>("picture");
    // A default QSize is -1 x -1 and thus not valid, which tells the test to keep the window's own
    // picture.
    QTest::newRow("the face, over the whole client area") << QSize();
    QTest::newRow("a picture leaving the right and the bottom bare") << QSize(150, 100);
}

// Between the shown controls, which cut the window's ground into many pieces, every pixel is the
// background picture's, or the back colour where the picture does not reach.
void tst_main::groundAroundTheControls()
{
    QFETCH(QSize, picture);
    Started s;
    fib::Main &m = s.main();
    if (picture.isValid()) {
        QPixmap small(picture);
        small.fill(QColor(0x00, 0x80, 0x80));
        m.setPicture(small);
    }
    // Both images are brought to RGB32, whose pixels read back with an alpha of 0xff, so they can
    // be compared directly with each other and with the constant 0xffc0c0c0.
    const QImage ground = m.picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shot = m.grabClient().convertToFormat(QImage::Format_RGB32);
    QRegion controls;
    // The geometry of the client's direct children is in the same coordinates as the grabbed
    // image. Hidden controls are left out of the region, so the ground where they would stand is
    // checked as well.
    for (const QWidget *w : m.client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            controls += w->geometry();
    int checked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (controls.contains(QPoint(x, y)))
                continue;
            // The picture is expected unscaled with its corner at 0,0. With the 150 x 100 picture,
            // the point 100,50 must have the picture's colour, while 200,50 and 100,200 lie
            // outside it and must have the back colour.
            const QRgb want = ground.rect().contains(x, y) ? ground.pixel(x, y) : 0xffc0c0c0;
            QVERIFY2(shot.pixel(x, y) == want, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            ++checked;
        }
    // Guards against passing with next to nothing compared. A 242 x 282 client has 68244 pixels,
    // so more than 34122 must have been free of controls and checked.
    QVERIFY(checked > shot.width() * shot.height() / 2);
}

void tst_main::balloonIsWhiteUnderTheExcuse()
{
    Started s;
    fib::Main &m = s.main();
    const QImage balloon = m.Picture1->picture().toImage();
    const QRect r = m.Label1->geometry();
    // The label's rectangle can be used on the picture as it stands because the picture fills the
    // client from its corner. A count equal to the rectangle's area means that no pixel in it has
    // another colour.
    QCOMPARE(countColour(balloon, r, 0xffffff), r.width() * r.height());
    // The label's own ground is the system window colour, white: the label cannot be told apart
    // from the balloon except by its text.
    m.Label1->setCaption(QString());
    const QImage shot = m.grabClient();
    QCOMPARE(countColour(shot, r, 0xffffff), r.width() * r.height());
}

void tst_main::everyExcuseFitsTheBalloon()
{
    Started s;
    platform::Label *l = s.main().Label1;
    const QFontMetrics fm(l->font());
    const QStringList excuses = readLines(dataPath(QStringLiteral("excuses.txt")));
    for (qsizetype i = 0; i < excuses.size(); ++i) {
        l->setCaption(excuses[i]);
        const QStringList lines = l->lines();
        // The height is checked by line count times font height, and the width line by line with
        // outer blanks trimmed, since a blank hanging over the edge hides nothing.
        QVERIFY2(lines.size() * fm.height() <= l->height(),
                 qPrintable(QStringLiteral("excuse %1 needs %2 lines").arg(i + 1).arg(lines.size())));
        for (const QString &line : lines)
            QVERIFY(fm.horizontalAdvance(line.trimmed()) <= l->width());
        // Joining the lines with single blanks must give back the caption. This proves that a
        // break uses up exactly one blank and that no word is lost, split or repeated by the
        // wrapping.
        QCOMPARE(lines.join(QLatin1Char(' ')), l->caption());
    }
}

void tst_main::thanksLabelPutsEachPartOnALine()
{
    Started s;
    // Three lines come from wrapping at runs of blanks in one caption, so this test depends on the
    // width of a blank in the label's font as well as on the text.
    const QStringList lines = s.main().Label3->lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].trimmed(), QStringLiteral("Thanks For Using"));
    QCOMPARE(lines[1].trimmed(), QStringLiteral("Fibwright 1.23"));
    QVERIFY(lines[2].trimmed().endsWith(QLatin1String("@example.com")));
    // The runs of blanks carry over to the start of the next line and indent it.
    QVERIFY(lines[1].startsWith(QString(30, QLatin1Char(' '))));
    QVERIFY(lines[2].startsWith(QString(20, QLatin1Char(' '))));
    const QFontMetrics fm(s.main().Label3->font());
    // Adds the width of the text to the width of the blanks before it, which line.left() cuts off
    // at the first character of the trimmed text. Blanks at the end are not counted, as they may
    // run over the edge.
    for (const QString &line : lines)
        QVERIFY(fm.horizontalAdvance(line.trimmed()) + fm.horizontalAdvance(line.left(line.indexOf(line.trimmed()))) <=
                241);
}

void tst_main::tooltips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Print Excuse") << "DBPush4" << "Print Excuse";
    // The blanks at the ends of these tips are part of the expected text: the comparison is exact
    // and trims nothing.
    QTest::newRow("About Me") << "DBPush3" << " About Me";
    QTest::newRow("Make Excuses") << "DBPush2" << " Make Excuses";
    QTest::newRow("Exit") << "DBPush1" << " Exit ";
}

void tst_main::tooltips()
{
    QFETCH(QString, button);
    QFETCH(QString, tip);
    Started s;
    auto *b = s.main().client()->findChild<QWidget *>(button);
    // The help event is sent straight to the button, which spares the test the hover delay and any
    // dependence on where the real pointer is.
    QHelpEvent e(QEvent::ToolTip, b->rect().center(), b->mapToGlobal(b->rect().center()));
    QApplication::sendEvent(b, &e);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    QCOMPARE(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase), QColor(0xff, 0xff, 0xc0));
    QCOMPARE(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipText), QColor(Qt::black));
    // One line of the default font and the panel's frame and margins, whatever the rasteriser rounds.
    QWidget *panel = nullptr;
    // QTipLabel is a private class of Qt, so the panel cannot be found by a cast and is looked up
    // by class name among the visible top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            panel = w;
    QVERIFY(panel);
    QCOMPARE(panel->height(), 19);
    // A control without such a tag shows none.
    QToolTip::hideText();
    // Qt may take a tip down a moment after hideText(), so the test waits for it to go. Otherwise
    // the old tip could still be up when the label is checked and would fail that check.
    QTRY_VERIFY(!QToolTip::isVisible());
    QHelpEvent e2(QEvent::ToolTip, QPoint(5, 5), s.main().Label1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(s.main().Label1, &e2);
    QVERIFY(!QToolTip::isVisible());
}

void tst_main::aboutAndOkOrders()
{
    Started s;
    fib::Main &m = s.main();
    // Set before the recorder starts, so this change is not among the steps. The text differs from
    // the prompt, which lets the test see that About Me leaves the excuse alone and that OK
    // replaces it.
    m.Label1->setCaption(QStringLiteral("As no one has felt well lately."));
    Recorder r;
    r.watchMain(m);
    clickAt(m.client(), m.DBPush3);
    // The whole list is compared, so a step that is added, dropped or moved in the handler fails
    // here, even if the window ends up looking the same.
    QCOMPARE(r.steps,
             (QStringList{"mnuhelp off", "DBPush1 hidden", "DBPush2 hidden", "DBPush3 hidden", "DBPush4 hidden",
                          "Picture7 shown", "Label2 hidden", "Command1 shown", "Label3 shown"}));
    QVERIFY(m.Label1->isVisible());
    QCOMPARE(m.Label1->caption(), QStringLiteral("As no one has felt well lately."));
    // Nothing of the balloon text shows through the splash.
    QVERIFY(m.Picture7->geometry().contains(m.Label1->geometry()));
    // Drops the steps of the first click, so that the next list holds the effects of OK alone.
    r.clear();
    clickAt(m.client(), m.Command1);
    QCOMPARE(r.steps, (QStringList{"Label1 := Go Ahead, Make An Excuse!", "Picture7 hidden", "Command1 hidden",
                                   "DBPush1 shown", "DBPush2 shown", "DBPush3 shown", "DBPush4 shown", "Label2 shown",
                                   "mnuhelp on", "Label3 hidden"}));
    QCOMPARE(m.picture().cacheKey(), m.Picture1->picture().cacheKey());
}

// The ways to give a command to the main window. HelpMenu and AltH reach the same menu item by
// mouse and by keyboard and so expect the same steps. The tables carry the value as an int, which
// commandsByState casts back.
enum class Command { Exit, MakeExcuses, PrintExcuse, AboutMe, Ok, HelpMenu, AltH };

void tst_main::commandsByState_data()
{
    // The first step a command takes on the main window and how its last step begins; none for a
    // command that cannot be given.
    QTest::addColumn<bool>("about");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // With OK this text is the first step and must match exactly. With Help it is the last step
    // and is compared as a beginning only.
    const QString prompt = QStringLiteral("Label1 := Go Ahead, Make An Excuse!");
    // The last step is given up to the point where the caption starts, so the row passes whichever
    // excuse is chosen.
    QTest::newRow("home: Make Excuses") << false << int(Command::MakeExcuses) << "mnuhelp off" << "Label1 := ";
    QTest::newRow("home: Print Excuse") << false << int(Command::PrintExcuse) << "Main hide" << "Main hide";
    QTest::newRow("home: About Me") << false << int(Command::AboutMe) << "mnuhelp off" << "Label3 shown";
    QTest::newRow("home: Help menu") << false << int(Command::HelpMenu) << "Main hide" << prompt;
    QTest::newRow("home: Alt+H") << false << int(Command::AltH) << "Main hide" << prompt;
    QTest::newRow("home: OK") << false << int(Command::Ok) << "" << "";
    QTest::newRow("about: OK") << true << int(Command::Ok) << prompt << "Label3 hidden";
    // Exit has a row for the about layout, where it must do nothing. From the home layout it
    // closes the program's windows, which exitClosesWindowsInOrder checks.
    QTest::newRow("about: Exit") << true << int(Command::Exit) << "" << "";
    QTest::newRow("about: Make Excuses") << true << int(Command::MakeExcuses) << "" << "";
    QTest::newRow("about: Print Excuse") << true << int(Command::PrintExcuse) << "" << "";
    QTest::newRow("about: About Me") << true << int(Command::AboutMe) << "" << "";
    QTest::newRow("about: Help menu") << true << int(Command::HelpMenu) << "" << "";
    QTest::newRow("about: Alt+H") << true << int(Command::AltH) << "" << "";
}

void tst_main::commandsByState()
{
    QFETCH(bool, about);
    QFETCH(int, command);
    QFETCH(QString, first);
    QFETCH(QString, last);
    Started s;
    fib::Main &m = s.main();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    // The switch to the about layout comes before the recorder is attached; otherwise its own
    // steps would stand first in the list and the rows that expect none would fail.
    if (about)
        clickAt(m.client(), m.DBPush3);
    Recorder r;
    r.watchMain(m);
    switch (Command(command)) {
    case Command::Exit:
        clickAt(m.client(), m.DBPush1);
        break;
    case Command::MakeExcuses:
        clickAt(m.client(), m.DBPush2);
        break;
    case Command::PrintExcuse:
        clickAt(m.client(), m.DBPush4);
        break;
    case Command::AboutMe:
        clickAt(m.client(), m.DBPush3);
        break;
    case Command::Ok:
        clickAt(m.client(), m.Command1);
        break;
    case Command::HelpMenu: {
        QMenuBar *bar = m.menuBar();
        // The click goes to the bar at the centre of the item's rectangle, as a user's would, so a
        // disabled item has the chance to refuse it. Triggering the action directly would skip the
        // menu bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m.mnuhelp->action()).center());
        break;
    }
    case Command::AltH:
        QTest::keyClick(&m, Qt::Key_H, Qt::AltModifier);
        break;
    }
    // Lets queued events run before the steps are read, so that a late effect is still seen, above
    // all in the rows that expect nothing.
    QCoreApplication::processEvents();
    if (first.isEmpty()) {
        QCOMPARE(r.steps, QStringList());
    } else {
        QVERIFY(!r.steps.isEmpty());
        QCOMPARE(r.steps.first(), first);
        QVERIFY2(r.steps.last().startsWith(last), qPrintable(r.steps.last()));
    }
    QVERIFY(!r.steps.contains(QStringLiteral("Main destroyed")));
}

void tst_main::exitClosesWindowsInOrder()
{
    Started s;
    fib::Program &p = s.program;
    // Opens help and returns from it, then opens the excuse dialog and answers No, all through the
    // handlers. Exit then has more than the main window to close.
    fib::Main_handlers::mnuhelp_Click(p);
    fib::frmHelp_handlers::DBPush1_Click(p);
    fib::Main_handlers::DBPush4_Click(p);
    fib::frmExcuseInfo_handlers::DBPush2_Click(p);
    Recorder r;
    r.watchWindow(QStringLiteral("Main"), &p.main());
    r.watchWindow(QStringLiteral("frmHelp"), &p.help());
    // The main window was hidden while the others were up, so the test waits until it is on screen
    // again before clicking in it.
    QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
    clickAt(p.main().client(), p.main().DBPush1);
    // The main window goes first, then help. No hide step is expected for help, just its
    // destruction.
    QCOMPARE(r.steps, (QStringList{"Main hide", "Main destroyed", "frmHelp destroyed"}));
    // Their windows are gone from the window system, not only hidden.
    QVERIFY(!p.main().testAttribute(Qt::WA_WState_Created));
    QVERIFY(!p.help().testAttribute(Qt::WA_WState_Created));
    QVERIFY(!p.excuseInfo().isVisible());
}

void tst_main::centreFormDoesNotClamp()
{
    setupLook();
    // Wider and taller than the 800 x 800 offscreen screen.
    platform::Form big(platform::FrameKind::Titled, 1000 * 15, 900 * 15);
    // The form's size is given in units of 15 to the pixel, so it is 1000 x 900 pixels. Centred on
    // 800 x 800, it starts at (800 - 1000) / 2 = -100 across and (800 - 900) / 2 = -50 down. The
    // limits of -98 and -48 below allow for the 2-pixel shift.
    fib::CenterForm(big);
    big.show();
    QVERIFY(QTest::qWaitForWindowExposed(&big));
    QVERIFY(big.frameGeometry().left() < 0);
    QVERIFY(big.frameGeometry().top() < 0);
    // The offscreen platform shifts a window by its fake 2-px frame once more when it is shown,
    // so this checks only that nothing was clamped; the end-to-end suite checks exact centring.
    QVERIFY(big.geometry().left() <= -98 && big.geometry().top() <= -48);
}

void tst_main::accessibleNamesAndTabOrder()
{
    Started s;
    fib::Main &m = s.main();
    // The names expected here have no outer blanks, unlike the tips in tooltips_data: "About Me"
    // is read out, " About Me" is shown.
    const struct {
        QWidget *w;
        const char *name;
    } named[] = {
        {m.DBPush1, "Exit"}, {m.DBPush2, "Make Excuses"}, {m.DBPush4, "Print Excuse"}, {m.DBPush3, "About Me"}};
    for (const auto &n : named) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(n.w);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QString::fromLatin1(n.name));
        QCOMPARE(a->role(), QAccessible::Button);
    }
    // A caption set at run time must come back as the label's accessible name, so that a screen
    // reader gets the current excuse and not the start-up text.
    m.Label1->setCaption(QStringLiteral("Okay? Okay!"));
    QAccessibleInterface *balloon = QAccessible::queryAccessibleInterface(m.Label1);
    QCOMPARE(balloon->text(QAccessible::Name), QStringLiteral("Okay? Okay!"));

    // Keyboard order: OK, Print Excuse, Exit, Make Excuses, About Me.
    QWidget *w = m.Command1;
    QStringList order{w->objectName()};
    // Four steps from the OK button give the five controls of the order.
    for (int i = 0; i < 4; ++i) {
        // The focus chain is a ring through all widgets of the window, so the walk passes over
        // those that do not take Tab and those outside the client area. It does not look at
        // visibility, which is why the OK button can be the start although it is hidden in the
        // home layout.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || w->parentWidget() != m.client());
        order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"Command1", "DBPush4", "DBPush1", "DBPush2", "DBPush3"}));
}

void tst_main::copyPutsTheExcuseOnTheClipboard_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("caption"); // null: the start-up text stays
    QTest::addColumn<QString>("copied");  // what the clipboard holds afterwards
    QTest::newRow("home, start-up text") << "home" << QString() << "Go Ahead, Make An Excuse!!";
    QTest::newRow("home, an excuse") << "home" << "My dog ate it.  Twice." << "My dog ate it.  Twice.";
    // An empty string is not a null one: this row does set the caption, to nothing, and the copy
    // must then empty the clipboard and not leave "before" on it.
    QTest::newRow("home, an empty caption") << "home" << QStringLiteral("") << "";
    QTest::newRow("about layout") << "about" << QString() << "before";
    QTest::newRow("busy layout, while the face talks") << "busy" << QString() << "before";
}

// Ctrl+C on Main copies the caption of Label1, whatever it holds, only in the home layout, and
// changes nothing on screen.
void tst_main::copyPutsTheExcuseOnTheClipboard()
{
    QFETCH(QString, layout);
    QFETCH(QString, caption);
    QFETCH(QString, copied);
    Started s;
    fib::Main &m = s.main();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    if (!caption.isNull())
        m.Label1->setCaption(caption);
    if (layout == QLatin1String("about"))
        clickAt(m.client(), m.DBPush3);
    // A known text that no row uses as a caption. Finding it afterwards shows that Ctrl+C copied
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QImage shown = m.grabClient();

    if (layout == QLatin1String("busy")) {
        // The key arrives at the first frame of the talking face.
        bool pressed = false;
        // The signal can come many times during one request. std::exchange returns the old value,
        // false at the first frame and true from then on, so the key is sent once.
        connect(&m, &platform::Form::refreshed, &m, [&] {
            if (!std::exchange(pressed, true))
                QTest::keyClick(&m, Qt::Key_C, Qt::ControlModifier);
        });
        clickAt(m.client(), m.DBPush2);
        // Without this check the row would also pass if no frame had come and the key had never
        // been sent, since the clipboard would still hold "before".
        QVERIFY(pressed);
    } else {
        QTest::keyClick(&m, Qt::Key_C, Qt::ControlModifier);
        // The screen is compared in this branch alone, because in the busy row the click on Make
        // Excuses itself changes what is shown.
        QCOMPARE(m.grabClient(), shown);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

// Supplies a main() that creates the QApplication and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_main)
#include "tst_main.moc"
