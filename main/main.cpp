#include "main.h"

#include "platform/controls/accessible.h"
#include "windows/centerform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>

namespace fib {

Main::Main() : FormWith(platform::FrameKind::Titled, 3630, 4230)
{
    setWindowTitle(QStringLiteral("Fibwright 1.23"));
    setBackColor(platform::kLightGrey.colour());
    Picture7->setAttribute(Qt::WA_TransparentForMouseEvents); // the splash takes no input
    Command1->raise();                                         // the OK button stands on the splash
    setEscapeButton(Command1);                                 // Escape leaves the about layout as OK does
    Picture7->setAccessibleName(QStringLiteral("Quillmoor Software, the publisher's splash"));
    platform::setAccessibleRole(*Picture7, QAccessible::Graphic);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this), &QShortcut::activated, this, &Main::copyExcuse);
}

void Main::Form_Load()
{
    CenterForm(*this);
    setPicture(Picture1->picture());
    mnuhelp->setCaption(QChar(8) + mnuhelp->caption());
}

void Main::setShown(QWidget *control, bool shown)
{
    control->setVisible(shown);
    emit controlShown(control->objectName(), shown);
}

void Main::DBPush3_Click()
{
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

QString Main::aboutText() const
{
    return platform::spokenCaption(Label3->caption()) + QStringLiteral(". ") + Picture7->accessibleName() +
           QLatin1Char('.');
}

bool Main::inHomeLayout() const
{
    return DBPush2->isVisibleTo(this) && Label1->isVisibleTo(this) && !Command1->isVisibleTo(this);
}

void Main::copyExcuse()
{
    if (inHomeLayout())
        QGuiApplication::clipboard()->setText(Label1->caption());
}

} // namespace fib
