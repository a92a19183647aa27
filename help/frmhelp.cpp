#include "frmhelp.h"

#include "main/main.h"
#include "platform/fonts.h"
#include "windows/centerform.h"
#include "windows/windows.h"

namespace fib {

frmHelp::frmHelp() : FormWith(platform::FrameKind::Thin, 7200, 4410)
{
    setWindowTitle(QString());
    setBackColor(platform::kLightGrey.colour());
    for (platform::Label *band : {lblHelp, Label1}) {
        // A band is one line, centred in its height like a title bar.
        const int free = band->contentsRect().height() - platform::lineMetrics(band->font()).wholeHeight();
        band->setTextOffset(free / 2);
    }
    DBPush1->setArrangement(platform::DBPush::Arrangement::PictureOverlap);
}

void frmHelp::Form_Load() { CenterForm(*this); }

void mnuhelp_Click(Windows &w)
{
    w.main().hide();
    w.help().show();
    w.main().Label1->setCaption(kPromptText);
}

void frmHelp_DBPush1_Click(Windows &w)
{
    w.help().hide();
    w.main().show();
}

} // namespace fib
