#include "excuseme.h"

#include "app/centerform.h"
#include "app/main.h"
#include "app/program.h"
#include "platform/colours.h"
#include "platform/fonts.h"

#include <QFontMetrics>

namespace fib {

QFont scriptFont()
{
    return platform::layoutFont(QStringLiteral("Script"), 24, platform::Bold);
}

namespace {
// Puts the first baseline `baseline` pixels below the top of the label's box.
void setBaseline(platform::Label *l, int baseline) { l->setTextOffset(baseline - QFontMetrics(l->font()).ascent()); }
} // namespace

excuseme::excuseme() : Form(platform::FrameKind::Thin, kNoteClientWidth, kNoteClientHeight)
{
    setWindowTitle(QString());
    setBackColor(platform::bgr(0x00FFFFFF));
    setPicture(QPixmap(QStringLiteral(":/note.bmp")));
    QWidget *c = client();
    lblDeskOf = new platform::Label(c);
    lblTo = new platform::Label(c);
    lblFrom = new platform::Label(c);
    lblReason = new platform::Label(c);
    lblSincerely = new platform::Label(c);
    DBPush1 = new platform::DBPush(c);
    DBPush2 = new platform::DBPush(c);

    QWidget *const widgets[] = {lblDeskOf, lblTo, lblFrom, lblReason, lblSincerely, DBPush1, DBPush2};
    platform::placeAll(kNoteControls, widgets);
    for (size_t i = 0; i < kNoteControls.size(); ++i) {
        const auto &row = kNoteControls[i];
        if (auto *label = qobject_cast<platform::Label *>(widgets[i])) {
            label->setBackColor(platform::bgr(0x00FFFFFF));
            label->setFont(scriptFont());
        } else if (auto *button = qobject_cast<platform::DBPush *>(widgets[i])) {
            button->setCaption(platform::contentOf(row));
            button->setFaceColor(platform::bgr(0x00C0C0C0));
            button->setFont(platform::layoutFont(QStringLiteral("MS Sans Serif"), 8.25, platform::Regular));
        }
    }
    lblDeskOf->setFont(platform::layoutFont(QStringLiteral("MS Sans Serif"), 9.75, platform::Bold | platform::Underline));
    lblReason->setTransparent(true);
    // The stand-in script face rises 24 px above its baseline at this size, more than its
    // ascent leaves room for in the 26 and 27 px name boxes; so each baseline is placed for the
    // tallest letters to start at the top of the box (descenders are cut by the box's lower
    // edge), and the text stands on the ruled lines of the paper, 35 px apart, as the printed
    // words of the note do.
    setBaseline(lblDeskOf, 12);
    setBaseline(lblTo, 25);
    setBaseline(lblFrom, 25);
    setBaseline(lblReason, 26);
    lblReason->setLineHeight(35);
    setBaseline(lblSincerely, 25);

    DBPush1->setCaptionColor(platform::bgr(0x00FF0000));
    DBPush2->setCaptionColor(platform::bgr(0x000000C0));
    DBPush1->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    DBPush1->setAccessibleName(QStringLiteral("Hi"));
    DBPush2->setAccessibleName(QStringLiteral("Bye"));
}

void excuseme_DBPush1_Click(Program &p)
{
    p.printNote();
    p.note().hide();
    CenterForm(p.main());
    p.main().Label1->setCaption(kPromptText);
    p.main().show();
    p.reportPrintProblem();
}

void excuseme_DBPush2_Click(Program &p)
{
    p.note().hide();
    p.main().Label1->setCaption(kPromptText);
    p.main().show();
}

} // namespace fib
