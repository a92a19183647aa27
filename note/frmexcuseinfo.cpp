// frmExcuseInfo with its handlers, and Main's Print Excuse, which opens it.
#include "frmexcuseinfo.h"

#include "excuseme.h"
#include "main/main.h"
#include "windows/centerform.h"
#include "windows/windows.h"

namespace fib {

frmExcuseInfo::frmExcuseInfo() : FormWith(platform::FrameKind::Titled, 3120, 2760)
{
    setWindowTitle(QStringLiteral("Excuse Information"));
    setBackColor(platform::kLightGrey.colour());
    // Each question names its field, for screen readers too.
    lblWhoFrom->setBuddy(txtWhoFrom);
    lblWhoTo->setBuddy(txtTo);
    lblDesk->setBuddy(txtDesk);
    setWindowRole(QAccessible::Dialog);
    setEscapeButton(DBPush2); // Escape answers No
}

void frmExcuseInfo::showEvent(QShowEvent *e)
{
    Form::showEvent(e);
    // Only the first showing puts the focus in the first question; later showings leave the focus
    // alone.
    if (!shownBefore_) {
        shownBefore_ = true;
        txtWhoFrom->setFocus();
    }
}

QString upperCased(const QString &text) { return text.toUpper(); }

// An empty name stays empty, so the note gets no lone comma; "Ann" becomes "Ann,".
QString withComma(const QString &name) { return name.isEmpty() ? name : name + QLatin1Char(','); }

QString quoted(const QString &excuse) { return QLatin1Char('`') + excuse + QLatin1Char('\''); }

void Main_handlers::DBPush4_Click(Windows &w)
{
    // Hiding comes before centring because the monitor is chosen by the window that was hidden
    // last.
    w.main().hide();
    CenterForm(w.excuseInfo());
    w.excuseInfo().show();
}

void frmExcuseInfo_handlers::DBPush1_Click(Windows &w)
{
    frmExcuseInfo &d = w.excuseInfo();
    const QString SavedDesk = d.txtDesk->text();
    // Hiding keeps the text boxes and their contents, so the answers can still be read below.
    d.hide();
    CenterForm(w.note());
    excuseme &n = w.note();
    n.show();
    n.lblTo->setCaption(withComma(d.txtTo->text()));
    n.lblFrom->setCaption(withComma(d.txtWhoFrom->text()));
    // The box itself holds the capitals for a moment: "Bob" gives "BOB" in lblDeskOf, then
    // SavedDesk is put back so that lblSincerely, and the box when next opened, have "Bob".
    d.txtDesk->setText(upperCased(d.txtDesk->text()));
    n.lblDeskOf->setCaption(d.txtDesk->text());
    n.lblReason->setCaption(quoted(w.main().Label1->caption()));
    d.txtDesk->setText(SavedDesk);
    n.lblSincerely->setCaption(d.txtDesk->text());
    n.refresh();
}

void frmExcuseInfo_handlers::DBPush2_Click(Windows &w)
{
    // The answers are not cleared here, and Main is shown without being centred again.
    w.excuseInfo().hide();
    w.main().show();
}

} // namespace fib
