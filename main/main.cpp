// Main, and the handlers of its load, About Me and OK (the others: main.h).
#include "main.h"

#include "platform/controls/accessible.h"
#include "windows/centerform.h"
#include "windows/windows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>

namespace fib {

Main::Main() : FormWith(platform::FrameKind::Titled, 3630, 4230)
{
    setWindowTitle(QStringLiteral("Fibwright 1.23"));
    setBackColor(platform::kLightGrey.colour());
    Picture7->setAttribute(Qt::WA_TransparentForMouseEvents); // the splash takes no input
    // Command1 comes before Picture7 in kMainControls and lies inside its box, so without the
    // raise the splash would cover it.
    Command1->raise();                                         // the OK button stands on the splash
    setEscapeButton(Command1);                                 // Escape leaves the about layout as OK does
    Picture7->setAccessibleName(QStringLiteral("Quillmoor Software, the publisher's splash"));
    platform::setAccessibleRole(*Picture7, QAccessible::Graphic);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this), &QShortcut::activated, this, &Main::copyExcuse);
}

// Relies on the accessible name the constructor gives Picture7.
QString Main::aboutText() const
{
    return platform::spokenCaption(Label3->caption()) + QStringLiteral(". ") + Picture7->accessibleName() +
           QLatin1Char('.');
}

// isVisibleTo(this) disregards whether Main itself is hidden, so the answer depends on the
// controls' own state. DBPush3_Click makes it false by hiding DBPush2 and showing Command1.
bool Main::inHomeLayout() const
{
    return DBPush2->isVisibleTo(this) && Label1->isVisibleTo(this) && !Command1->isVisibleTo(this);
}

void Main::copyExcuse()
{
    if (inHomeLayout())
        QGuiApplication::clipboard()->setText(Label1->caption());
}

void Main_handlers::Form_Load(Windows &w)
{
    Main &m = w.main();
    CenterForm(m);
    // Picture1 is never shown here; it only holds the bitmap that becomes the window's picture.
    m.setPicture(m.Picture1->picture());
    // Puts character 8 before the caption; a second run would add another.
    m.mnuhelp->setCaption(QChar(8) + m.mnuhelp->caption());
}

// The button row must go because Label3 takes the same strip at the top. Help is disabled too, so
// it cannot be opened from this layout.
void Main_handlers::DBPush3_Click(Windows &w)
{
    Main &m = w.main();
    m.mnuhelp->setEnabled(false);
    m.DBPush1->setVisible(false);
    m.DBPush2->setVisible(false);
    m.DBPush3->setVisible(false);
    m.DBPush4->setVisible(false);
    m.Picture7->setVisible(true);
    m.Label2->setVisible(false);
    m.Command1->setVisible(true);
    m.Label3->setVisible(true);
}

// Undoes each change of DBPush3_Click and also puts the prompt back in Label1, so an earlier
// excuse does not return.
void Main_handlers::Command1_Click(Windows &w)
{
    Main &m = w.main();
    m.Label1->setCaption(kPromptText);
    m.Picture7->setVisible(false);
    m.Command1->setVisible(false);
    m.DBPush1->setVisible(true);
    m.DBPush2->setVisible(true);
    m.DBPush3->setVisible(true);
    m.DBPush4->setVisible(true);
    m.Label2->setVisible(true);
    m.Label1->setVisible(true);
    m.mnuhelp->setEnabled(true);
    m.Label3->setVisible(false);
}

} // namespace fib
