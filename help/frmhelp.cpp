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
    // and what the return button does, which its caption does not tell.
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
    DBPush1->setAccessibleDescription(QStringLiteral("Back to Fibwright"));
}

void frmHelp_handlers::Form_Load(Windows &w) { CenterForm(w.help()); }

QString frmHelp::spokenText() const
{
    QStringList words{Label1->caption()};
    const std::pair<const platform::PictureBox *, const platform::Label *> explained[] = {
        {imgExit, lblExit}, {imgReveal, lblReveal}, {imgPrinter, lblPrinter}, {imgAbout, lblAbout}};
    for (const auto &[picture, label] : explained)
        words << picture->accessibleName() + QStringLiteral(": ") + label->caption();
    return words.join(QLatin1Char(' '));
}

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
