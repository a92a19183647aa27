/*
 * Builds the main window from the rows of kMainControls and switches it between its home layout
 * and the about splash. The constructor creates the controls, places them and gives them their
 * pictures and colours; Form_Load then finishes the window and relies on what the constructor
 * loaded. DBPush3_Click brings up the splash and Command1_Click leaves it. Both go through
 * setShown, so a listener can follow a switch control by control.
 */
#include "main.h"

#include "centerform.h"
#include "platform/colours.h"
#include "platform/fonts.h"

#include <QIcon>
#include <QMenuBar>

namespace fib {

namespace {
// Only for rows whose content is a file name: "balloon.bmp" gives the resource ":/balloon.bmp".
QPixmap pictureOf(const platform::ControlSpec &s) { return QPixmap(QStringLiteral(":/") + platform::contentOf(s)); }
} // namespace

Main::Main() : Form(platform::FrameKind::Titled, kMainClientWidth, kMainClientHeight)
{
    setWindowTitle(QStringLiteral("Fibwright 1.23"));
    setWindowIcon(QIcon(QStringLiteral(":/fibwright.ico")));
    setBackColor(platform::bgr(0x00C0C0C0));
    QWidget *c = client();

    // Rows are picked by number from here on, so a change to the table's order has to be carried
    // into these indices and the lists below.
    const auto &t = kMainControls;
    Picture1 = new platform::PictureBox(c);
    Picture1->setPicture(pictureOf(t[0]));
    DBPush4 = new platform::DBPush(c);
    DBPush3 = new platform::DBPush(c);
    DBPush2 = new platform::DBPush(c);
    DBPush1 = new platform::DBPush(c);
    DBTTip1 = new platform::DBTTip(c, c);
    Picture3 = new platform::PictureBox(c);
    Picture3->setPicture(pictureOf(t[6]));
    Picture2 = new platform::PictureBox(c);
    Picture2->setPicture(pictureOf(t[7]));
    Command1 = new QPushButton(c);
    Picture7 = new platform::PictureBox(c);
    Label2 = new platform::Label(c);
    Label1 = new platform::Label(c);
    Label3 = new platform::Label(c);
    mnuhelp = new platform::MenuItem(menuBar(), platform::contentOf(t[13]));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));

    // The widgets stand in the table's row order; nullptr keeps the place of row 13, the menu
    // item.
    platform::placeAll(t, std::array<QWidget *, kMainControls.size()>{Picture1, DBPush4, DBPush3, DBPush2, DBPush1, DBTTip1,
                                                                       Picture3, Picture2, Command1, Picture7, Label2, Label1,
                                                                       Label3, nullptr});

    const struct {
        platform::DBPush *button;
        const char *picture;
        const char *name;
        // Index into kMainControls, whose content becomes the button's tag: row 1 gives
        // "DBTTip:Print Excuse".
        int row;
    } buttons[] = {
        {DBPush4, "btn_print.bmp", "Print Excuse", 1},
        {DBPush3, "btn_about.bmp", "About Me", 2},
        {DBPush2, "btn_excuse.bmp", "Make Excuses", 3},
        {DBPush1, "btn_exit.bmp", "Exit", 4},
    };
    for (const auto &b : buttons) {
        b.button->setPicture(QPixmap(QStringLiteral(":/") + QLatin1String(b.picture)));
        b.button->setTag(platform::contentOf(t[size_t(b.row)]));
        b.button->setAccessibleName(QLatin1String(b.name));
        b.button->setFaceColor(platform::bgr(0x00C0C0C0));
    }

    Command1->setText(platform::contentOf(t[8]));
    Command1->setFont(platform::defaultFont());
    QPalette okPalette = Command1->palette();
    okPalette.setColor(QPalette::Button, platform::bgr(0x00808080));
    Command1->setPalette(okPalette);
    Command1->setAutoDefault(false);

    Picture7->setPicture(pictureOf(t[9]));
    Picture7->setFramed(true);
    // Mouse events over the splash go to whatever lies beneath it, as if it were not there.
    Picture7->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label2->setFramed(true);
    Label2->setBackColor(platform::bgr(0x00C0C0C0));
    Label2->setForeColor(platform::bgr(0x00FF0000));
    Label2->setFont(platform::layoutFont(QStringLiteral("MS Sans Serif"), 12, platform::Bold | platform::Italic));

    Label3->setFramed(true);
    Label3->setBackColor(platform::bgr(0x00808080));
    Label3->setForeColor(platform::bgr(0x00000000));

    // Siblings stack in creation order, and Command1 was created before Picture7, which would
    // otherwise cover it.
    Command1->raise(); // the OK button stands on the about splash
}

// To be run once for a window: the help caption is built from the current one, so a second run
// would put another QChar(8) in front.
void Main::Form_Load()
{
    CenterForm(*this);
    setPicture(Picture1->picture());
    mnuhelp->setCaption(QChar(8) + mnuhelp->caption());
}

// The signal follows the change, so a listener finds the control's new visibility already set.
void Main::setShown(QWidget *control, bool shown)
{
    control->setVisible(shown);
    emit controlShown(control->objectName(), shown);
}

void Main::DBPush3_Click()
{
    // Help stays disabled while the splash is up; Command1_Click enables it again.
    mnuhelp->setEnabled(false);
    setShown(DBPush1, false);
    setShown(DBPush2, false);
    setShown(DBPush3, false);
    setShown(DBPush4, false);
    setShown(Picture7, true);
    setShown(Label2, false);
    setShown(Command1, true);
    setShown(Label3, true);
}

void Main::Command1_Click()
{
    // Replaces whatever caption Label1 had. The table's starting text ends in two exclamation
    // marks, this one in one, so the first wording does not come back after OK.
    Label1->setCaption(kPromptText);
    setShown(Picture7, false);
    setShown(Command1, false);
    setShown(DBPush1, true);
    setShown(DBPush2, true);
    setShown(DBPush3, true);
    setShown(DBPush4, true);
    setShown(Label2, true);
    setShown(Label1, true);
    mnuhelp->setEnabled(true);
    setShown(Label3, false);
}

} // namespace fib
