#pragma once
#include "platform/controls/dbpush.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/layout.h"
#include "platform/print/printing.h"

#include <array>
#include <optional>

namespace fib {
class Windows;

// The cursive face of the note's labels.
inline constexpr platform::LayoutFont kScriptFont{platform::kScript, 24, platform::Bold};

// clang-format off
inline constexpr std::array<platform::ControlRow, 7> kNoteControls{{
    {.name = "lblDeskOf", .kind = platform::Kind::TextLabel, .box = {2595, 60, 2970, 255}, .caption = "lblDeskOf",
     .back = platform::kWhite, .font = {platform::kSansSerif, 9.75, platform::Bold | platform::Underline}},
    {.name = "lblTo", .kind = platform::Kind::TextLabel, .box = {1080, 330, 4095, 405}, .caption = "lblTo",
     .back = platform::kWhite, .font = kScriptFont},
    {.name = "lblFrom", .kind = platform::Kind::TextLabel, .box = {2010, 915, 3255, 390}, .caption = "lblFrom",
     .back = platform::kWhite, .font = kScriptFont},
    {.name = "lblReason", .kind = platform::Kind::TextLabel, .box = {240, 1455, 4995, 1875}, .caption = "lblReason",
     .font = kScriptFont, .transparent = true},
    {.name = "lblSincerely", .kind = platform::Kind::TextLabel, .box = {1245, 4005, 3390, 480},
     .caption = "lblSincerely", .back = platform::kWhite, .font = kScriptFont},
    {.name = "DBPush1", .kind = platform::Kind::PictureButton, .box = {480, 3960, 435, 270}, .tab = 6, .tabStop = false,
     .caption = "Hi", .back = platform::kLightGrey, .fore = platform::kBlue, .font = platform::kRegularFont},
    {.name = "DBPush2", .kind = platform::Kind::PictureButton, .box = {480, 4230, 435, 255}, .tab = 4, .caption = "Bye",
     .back = platform::kLightGrey, .fore = platform::Bgr{0x000000C0}, .font = platform::kRegularFont},
}};
// clang-format on

// The note window: the lined-paper template with the five texts of the note laid over it.
class excuseme : public platform::FormWith<kNoteControls> {
    Q_OBJECT
public:
    excuseme();

    // Prints the client area as one page on the default printer, the busy pointer showing while
    // the print server is at work. One Hi is one page: false, and nothing printed, where the note
    // is not on screen (a click or key that waited while it was being printed) or a print is under
    // way; false too where the program was asked to end while the page was on its way.
    bool printNote();
    // After a print that did not happen, tells the user so on `parent`, and offers to save the
    // page as a PDF file instead.
    void reportPrintProblem(QWidget &parent);
    const std::optional<platform::PrintResult> &lastPrint() const { return lastPrint_; }

    // Asks where to save `page` as a PDF file, with `words` under its picture, with a file dialog
    // modal to `parent`, and writes it there; a file that cannot be written is reported and the
    // user asked again.
    void saveAsPdf(QWidget &parent, const QImage &page, const platform::PageWords &words);
    // The file a chosen name stands for: the end of its chain of links, where it is one (a link
    // the user made is written through).
    static QString pdfTarget(const QString &chosen);
    // Writes `page` as the note's PDF to `file`, with `words` under its picture, whole or not at all.
    static platform::Result writePdf(const QString &file, const QImage &page, const platform::PageWords &words);

    // Ctrl+S: the note as it stands, as a PDF file. Ctrl+C: the note on the clipboard, as the
    // picture of its client area and as the text of its labels.
    void saveNoteAsPdf();
    void copyNote();
    // The captions of the five labels in reading order, one a line, blank ones left out.
    QString noteText() const;
    // The note's words where the client area shows them, in reading order: those drawn in its
    // picture and the lines of its labels, for the text layer of a saved or printed page.
    platform::PageWords pageWords() const;
    // The note as it reads, the words of the paper with the captions after them, and the keys
    // that print it and save it.
    QString spokenText() const;

private:
    std::optional<platform::PrintResult> lastPrint_;
    bool printing_ = false;
    QImage lastPage_; // what the last print sent, or would have sent
    platform::PageWords lastWords_; // the words of that page

public:
    platform::Label *const lblDeskOf = get<platform::Label>("lblDeskOf");
    platform::Label *const lblTo = get<platform::Label>("lblTo");
    platform::Label *const lblFrom = get<platform::Label>("lblFrom");
    platform::Label *const lblReason = get<platform::Label>("lblReason");
    platform::Label *const lblSincerely = get<platform::Label>("lblSincerely");
    platform::DBPush *const DBPush1 = get<platform::DBPush>("DBPush1");
    platform::DBPush *const DBPush2 = get<platform::DBPush>("DBPush2");
};

// The job title of the printed note.
inline const QString kNoteJobTitle = QStringLiteral("Fibwright note");
// The title of a saved note and the name the file dialog proposes for it.
inline const QString kNotePdfTitle = QStringLiteral("Excuse note");
inline const QString kNotePdfName = QStringLiteral("Excuse note.pdf");
// What the user is told first where the note was not printed, or not saved as a file.
inline const QString kNoteNotPrinted = QStringLiteral("The note was not printed.");
inline const QString kNoteNotSaved = QStringLiteral("The note could not be saved as");

// excuseme's handlers.
namespace excuseme_handlers {
void DBPush1_Click(Windows &w); // Hi: print, then back to Main, centred
void DBPush2_Click(Windows &w); // Bye: back to Main without printing
} // namespace excuseme_handlers

} // namespace fib
