#include "frmexcuseinfo.h"

#include "app/centerform.h"
#include "app/main.h"
#include "app/program.h"
#include "excuseme.h"
#include "platform/colours.h"
#include "platform/fonts.h"


namespace fib {

frmExcuseInfo::frmExcuseInfo() : Form(platform::FrameKind::Titled, kExcuseInfoClientWidth, kExcuseInfoClientHeight)
{
    setWindowTitle(QStringLiteral("Excuse Information"));
    setBackColor(platform::bgr(0x00C0C0C0));
    QWidget *c = client();
    lblWhoFrom = new platform::Label(c);
    txtWhoFrom = new platform::TextBox(c);
    DBPush1 = new platform::DBPush(c);
    lblWhoTo = new platform::Label(c);
    txtTo = new platform::TextBox(c);
    DBPush2 = new platform::DBPush(c);
    lblDesk = new platform::Label(c);
    txtDesk = new platform::TextBox(c);

    QWidget *const widgets[] = {lblWhoFrom, txtWhoFrom, DBPush1, lblWhoTo, txtTo, DBPush2, lblDesk, txtDesk};
    platform::placeAll(kExcuseInfoControls, widgets);
    const QFont regular = platform::layoutFont(QStringLiteral("MS Sans Serif"), 8.25, platform::Regular);
    for (size_t i = 0; i < kExcuseInfoControls.size(); ++i) {
        const auto &row = kExcuseInfoControls[i];
        if (auto *label = qobject_cast<platform::Label *>(widgets[i])) {
            label->setCentred(true);
            label->setFramed(true);
            label->setBackColor(platform::bgr(0x0080FFFF));
            label->setFont(regular);
        } else if (auto *box = qobject_cast<platform::TextBox *>(widgets[i])) {
            box->setMaxChars(kNameLength);
            box->setFont(regular);
            box->setBackColor(platform::bgr(0x00FFFFFF));
        } else if (auto *button = qobject_cast<platform::DBPush *>(widgets[i])) {
            button->setCaption(platform::contentOf(row));
            button->setFaceColor(platform::bgr(0x00C0C0C0));
            button->setCaptionColor(platform::bgr(0x00000000));
        }
    }
    lblWhoFrom->setForeColor(platform::bgr(0x00000000));
    txtWhoFrom->setAccessibleName(lblWhoFrom->caption());
    txtTo->setAccessibleName(lblWhoTo->caption());
    txtDesk->setAccessibleName(lblDesk->caption());
    DBPush1->setPicture(QPixmap(QStringLiteral(":/tile_yes.bmp")));
    DBPush2->setPicture(QPixmap(QStringLiteral(":/tile_no.bmp")));
}

void frmExcuseInfo::showEvent(QShowEvent *e)
{
    Form::showEvent(e);
    if (!shownBefore_) {
        shownBefore_ = true;
        txtWhoFrom->setFocus();
    }
}

QString upperCased(const QString &text) { return text.toUpper(); }

void DBPush4_Click(Program &p)
{
    p.main().hide();
    CenterForm(p.excuseInfo());
    p.excuseInfo().show();
}

void frmExcuseInfo_DBPush1_Click(Program &p)
{
    frmExcuseInfo &d = p.excuseInfo();
    const QString SavedDesk = d.txtDesk->text();
    d.hide();
    CenterForm(p.note());
    excuseme &n = p.note();
    n.show();
    n.lblTo->setCaption(d.txtTo->text().isEmpty() ? d.txtTo->text() : d.txtTo->text() + QLatin1Char(','));
    n.lblFrom->setCaption(d.txtWhoFrom->text().isEmpty() ? d.txtWhoFrom->text() : d.txtWhoFrom->text() + QLatin1Char(','));
    d.txtDesk->setText(upperCased(d.txtDesk->text()));
    n.lblDeskOf->setCaption(d.txtDesk->text());
    n.lblReason->setCaption(QLatin1Char('`') + p.main().Label1->caption() + QLatin1Char('\''));
    d.txtDesk->setText(SavedDesk);
    n.lblSincerely->setCaption(d.txtDesk->text());
    n.refresh();
}

void frmExcuseInfo_DBPush2_Click(Program &p)
{
    p.excuseInfo().hide();
    p.main().show();
}

} // namespace fib
