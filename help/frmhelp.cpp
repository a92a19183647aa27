// frmHelp with its handlers, and Main's Help, which opens it.
#include "frmhelp.h"

#include "main/main.h"
#include "platform/controls/accessible.h"
#include "platform/controls/fonts.h"
#include "windows/centerform.h"
#include "windows/windows.h"

#include <utility>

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
    setEscapeButton(DBPush1);
    // The window has no title bar; its name is for screen readers, as are those of its pictures
    // and of the return button, whose caption tells nothing of what it does.
    setAccessibleName(lblHelp->caption());
    const std::pair<platform::PictureBox *, const char *> pictures[] = {
        {imgExit, "The Exit button"},
        {imgReveal, "The Make Excuses button"},
        {imgPrinter, "The Print Excuse button"},
        {imgAbout, "The About Me button"},
    };
    for (const auto &[picture, name] : pictures) {
        picture->setAccessibleName(QString::fromLatin1(name));
        platform::setAccessibleRole(*picture, QAccessible::Graphic);
    }
    DBPush1->setAccessibleName(QStringLiteral("Back to Fibwright"));
}

void frmHelp_handlers::Form_Load(Windows &w) { CenterForm(w.help()); }

void Main_handlers::mnuhelp_Click(Windows &w)
{
    w.main().hide();
    w.help().show();
    w.main().Label1->setCaption(kPromptText);
}

void frmHelp_handlers::DBPush1_Click(Windows &w)
{
    w.help().hide();
    w.main().show();
}

} // namespace fib
