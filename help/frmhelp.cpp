#include "frmhelp.h"

#include "app/centerform.h"
#include "app/main.h"
#include "app/program.h"
#include "platform/colours.h"
#include "platform/fonts.h"

#include <QIcon>

namespace fib {

frmHelp::frmHelp() : Form(platform::FrameKind::Thin, kHelpClientWidth, kHelpClientHeight)
{
    setBackColor(platform::bgr(0x00C0C0C0));
    setWindowTitle(QString());
    QWidget *c = client();
    lblHelp = new platform::Label(c);
    Label1 = new platform::Label(c);
    imgExit = new platform::PictureBox(c);
    lblExit = new platform::Label(c);
    imgReveal = new platform::PictureBox(c);
    lblReveal = new platform::Label(c);
    imgPrinter = new platform::PictureBox(c);
    lblPrinter = new platform::Label(c);
    imgAbout = new platform::PictureBox(c);
    lblAbout = new platform::Label(c);
    DBPush1 = new platform::DBPush(c);

    QWidget *const widgets[] = {lblHelp, Label1,     imgExit,  lblExit,  imgReveal, lblReveal,
                                imgPrinter, lblPrinter, imgAbout, lblAbout, DBPush1};
    platform::placeAll(kHelpControls, widgets);
    for (size_t i = 0; i < kHelpControls.size(); ++i) {
        const auto &row = kHelpControls[i];
        if (auto *label = qobject_cast<platform::Label *>(widgets[i])) {
            label->setBackColor(platform::bgr(0x00C0C0C0));
        } else if (auto *image = qobject_cast<platform::PictureBox *>(widgets[i])) {
            image->setPicture(QPixmap(QStringLiteral(":/") + platform::contentOf(row)));
            image->setFramed(true);
        }
    }

    lblHelp->setBackColor(platform::bgr(0x00800000));
    lblHelp->setForeColor(platform::bgr(0x00FFFFFF));
    lblHelp->setFont(platform::layoutFont(QStringLiteral("MS Sans Serif"), 12, platform::Bold));
    lblHelp->setCentred(true);
    lblHelp->setFramed(true);
    Label1->setBackColor(platform::bgr(0x00404080));
    Label1->setForeColor(platform::bgr(0x00FFFFFF));
    Label1->setFont(platform::layoutFont(QStringLiteral("MS Sans Serif"), 9.75, platform::Bold | platform::Italic));
    Label1->setCentred(true);
    Label1->setFramed(true);
    for (platform::Label *band : {lblHelp, Label1}) {
        // A band is one line, centred in its height like a title bar.
        const int free = band->height() - 2 - QFontMetrics(band->font()).height();
        band->setTextOffset(free / 2);
    }

    DBPush1->setCaption(platform::contentOf(kHelpControls[10]));
    DBPush1->setPicture(QIcon(QStringLiteral(":/fibwright.ico")).pixmap(32, 32));
    DBPush1->setFaceColor(platform::bgr(0x00C0C0C0));
    DBPush1->setCaptionColor(platform::bgr(0x00404080));
    DBPush1->setArrangement(platform::DBPush::Arrangement::PictureOverlap);
    DBPush1->setTag(QString());
}

void frmHelp::Form_Load() { CenterForm(*this); }

void mnuhelp_Click(Program &p)
{
    p.main().hide();
    p.help().show();
    p.main().Label1->setCaption(kPromptText);
}

void frmHelp_DBPush1_Click(Program &p)
{
    p.help().hide();
    p.main().show();
}

} // namespace fib
