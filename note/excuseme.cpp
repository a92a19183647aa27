#include "excuseme.h"

#include "main/main.h"
#include "windows/centerform.h"
#include "windows/windows.h"

#include <QFontMetrics>
#include <QMessageBox>

namespace fib {

namespace {
// Puts the first baseline `baseline` pixels below the top of the label's box.
void setBaseline(platform::Label *l, int baseline) { l->setTextOffset(baseline - QFontMetrics(l->font()).ascent()); }
} // namespace

excuseme::excuseme() : Form(platform::FrameKind::Thin, 5610, 4500)
{
    setWindowTitle(QString());
    setBackColor(platform::kWhite.colour());
    setPicture(QPixmap(QStringLiteral(":/note.bmp")));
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
}

void excuseme::printNote() { lastPrint_ = platform::printPage(renderClient(), kNoteJobTitle); }

void excuseme::reportPrintProblem(QWidget &parent)
{
    if (!lastPrint_ || lastPrint_->printed)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Fibwright 1.23"),
                                QStringLiteral("The note was not printed.\n\n%1").arg(lastPrint_->problem),
                                QMessageBox::Ok, &parent);
    box->setObjectName(QStringLiteral("printProblem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void excuseme_DBPush1_Click(Windows &w)
{
    w.note().printNote();
    w.note().hide();
    CenterForm(w.main());
    w.main().Label1->setCaption(kPromptText);
    w.main().show();
    w.note().reportPrintProblem(w.main());
}

void excuseme_DBPush2_Click(Windows &w)
{
    w.note().hide();
    w.main().Label1->setCaption(kPromptText);
    w.main().show();
}

} // namespace fib
