// excuseme, the note, with its handlers.
#include "excuseme.h"

#include "main/main.h"
#include "platform/controls/accessible.h"
#include "windows/centerform.h"
#include "windows/windows.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace fib {

namespace {
// Puts the first baseline `baseline` pixels below the top of the label's box.
void setBaseline(platform::Label *l, int baseline)
{
    l->setTextOffset(baseline - platform::lineMetrics(l->font()).wholeAscent());
}

const QString kTitle = QStringLiteral("Fibwright 1.23");

// The user's home where HOME is not set (Qt would take "/"): the one the password database
// gives, else the working folder.
QString homeWithoutVariable()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::currentPath();
}

// Where the file dialog starts: the user's documents folder where there is one, else home.
QString documentsFolder()
{
    // Without a home folder in HOME, the documents folder would be looked for under "/" or in a
    // file, and Qt's dialog would start in the working folder.
    if (!QFileInfo(qEnvironmentVariable("HOME")).isDir())
        return homeWithoutVariable();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

// A message of the program's that holds outside words (a file's name, the system's or a print
// server's words): never read as markup, whatever they hold.
QMessageBox::StandardButton tell(QWidget &parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault)
{
    QMessageBox box(icon, kTitle, text, buttons, &parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault);
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

excuseme::excuseme() : FormWith(platform::FrameKind::Thin, 5610, 4500)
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
    // Keys that change nothing on screen; the window has no text field that would want them.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
            &excuseme::saveNoteAsPdf);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this), &QShortcut::activated, this, &excuseme::copyNote);
    // Printing's usual key does what Hi does, through Hi itself (Hi is no tab stop).
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, DBPush1, &QAbstractButton::click);
    setEscapeButton(DBPush2); // Escape says Bye
    // The window has no title bar; its name, and what its two small buttons do, are for screen readers.
    setAccessibleName(QStringLiteral("Excuse note"));
    DBPush1->setAccessibleDescription(QStringLiteral("Prints the note (Ctrl+P)"));
    DBPush2->setAccessibleDescription(QStringLiteral("Back without printing"));
}

bool excuseme::printNote()
{
    if (printing_ || !isVisible())
        return false;
    printing_ = true;
    lastPage_ = renderClient();
    lastWords_ = pageWords();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        printing_ = false;
    });
    lastPrint_ = platform::printPage(lastPage_, kNoteJobTitle);
    return !lastPrint_->abandoned;
}

void excuseme::reportPrintProblem(QWidget &parent)
{
    if (!lastPrint_ || lastPrint_->ok())
        return;
    auto *box =
        new QMessageBox(QMessageBox::Warning, kTitle,
                        QStringLiteral("%1\n\n%2").arg(kNoteNotPrinted, lastPrint_->problem), QMessageBox::Ok, &parent);
    box->setObjectName(QStringLiteral("printProblem"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *save = box->addButton(QStringLiteral("Save as PDF\u2026"), QMessageBox::ActionRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // Once the message is gone, so that the file dialog stands alone over the main window.
    connect(box, &QDialog::finished, this, [this, box, save, &parent, page = lastPage_, words = lastWords_] {
        if (box->clickedButton() == save)
            saveAsPdf(parent, page, words);
    });
    box->open();
}

namespace {
// Why `path` cannot be a file's name where it would go: the name is longer than its folder takes.
// Empty where it can, or where the folder cannot say.
QString nameTooLong(const QString &path)
{
    const QFileInfo f(path);
    const long most = ::pathconf(QFile::encodeName(f.absolutePath()).constData(), _PC_NAME_MAX);
    const qsizetype bytes = QFile::encodeName(f.fileName()).size();
    if (most <= 0 || bytes <= most)
        return {};
    // Its middle left out: a name this long would run off the message.
    QString name = f.fileName();
    if (name.size() > 64)
        name = name.left(40) + QChar(0x2026) + name.right(16);
    return QStringLiteral("The note cannot be saved as\n%1\n\nThe name is too long: names in this folder can be at "
                          "most %2 bytes long, and this one is %3.")
        .arg(QDir::toNativeSeparators(QDir(f.path()).filePath(name)))
        .arg(most)
        .arg(bytes);
}

// Qt's own file dialog stays open without a word when a name is longer than its folder takes;
// this one says why.
class NoteFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        if (const QString why = nameTooLong(selectedFiles().value(0)); !why.isEmpty()) {
            tell(*this, QMessageBox::Warning, why, QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        QFileDialog::accept();
    }
};

// Asks before a file is replaced, or made through a link: a symbolic link the user made is
// written through, to the file it names, and the question names that file.
bool mayWrite(QWidget &parent, const QString &chosen, const QString &real)
{
    const QFileInfo link(chosen);
    const bool exists = QFileInfo::exists(real);
    if (!link.isSymLink() && !exists)
        return true;
    const QString shown = QDir::toNativeSeparators(chosen), target = QDir::toNativeSeparators(real);
    const QString question =
        !link.isSymLink() ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown)
        : exists          ? QStringLiteral("%1 is a link to\n%2,\nwhich already exists.\nDo you want to replace it?")
                       .arg(shown, target)
                 : QStringLiteral("%1 is a link to\n%2,\nwhich does not exist yet.\nDo you want to create it?")
                       .arg(shown, target);
    return tell(parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

} // namespace

QString excuseme::pdfTarget(const QString &chosen)
{
    const QFileInfo f(chosen);
    if (!f.isSymLink())
        return chosen;
    if (const QString canonical = f.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    return f.symLinkTarget();
}

platform::Result excuseme::writePdf(const QString &file, const QImage &page, const platform::PageWords &words)
{
    // The page replaces the file whole, by a rename: over a folder that cannot be, and over a
    // device or a pipe (run as root, /dev/null itself) it is never what was meant.
    const QFileInfo f(file);
    if (f.isDir())
        return {QStringLiteral("It is a folder.")};
    if (f.exists() && !f.isFile())
        return {QStringLiteral("It is not a regular file.")};
    return platform::savePagePdf(page, {.path = file, .title = kNotePdfTitle}, words);
}

void excuseme::saveAsPdf(QWidget &parent, const QImage &page, const platform::PageWords &words)
{
    QString path = QDir(documentsFolder()).filePath(kNotePdfName);
    for (;;) {
        NoteFileDialog dialog(&parent, QStringLiteral("Save the note as PDF"), path,
                              QStringLiteral("PDF documents (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
            return;
        path = dialog.selectedFiles().value(0);
        const QString real = pdfTarget(path);
        if (!mayWrite(parent, path, real))
            continue;
        const platform::Result saved = writePdf(real, page, words);
        if (saved.ok()) {
            // Nothing on screen says so; a screen reader's user hears it.
            platform::announce(parent, QStringLiteral("The note was saved as %1.").arg(QDir::toNativeSeparators(real)));
            return;
        }
        tell(parent, QMessageBox::Warning,
             QStringLiteral("%1\n%2\n\n%3").arg(kNoteNotSaved, QDir::toNativeSeparators(real), saved.problem),
             QMessageBox::Ok, QMessageBox::Ok);
    }
}

void excuseme::saveNoteAsPdf() { saveAsPdf(*this, renderClient(), pageWords()); }

QString excuseme::noteText() const
{
    QStringList lines;
    for (const platform::Label *l : {lblDeskOf, lblTo, lblFrom, lblReason, lblSincerely})
        if (const QString line = l->caption().trimmed(); !line.isEmpty())
            lines << QString(line).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

namespace {
// A line of words drawn in the note's picture: where its ink starts and ends across, the
// baseline it stands on, and a face like the one it was drawn in.
struct PictureWords {
    QLatin1StringView text;
    int left, right, baseline;
    platform::LayoutFont font;
};
constexpr platform::LayoutFont kHeadingFont{platform::kSansSerif, 10, platform::Bold};
constexpr std::array<PictureWords, 4> kPictureWords{{
    {QLatin1StringView("FROM THE DESK OF"), 35, 167, 17, kHeadingFont},
    {QLatin1StringView("Dear"), 25, 66, 48, kScriptFont},
    {QLatin1StringView("Please excuse"), 24, 129, 86, kScriptFont},
    {QLatin1StringView("Sincerely Yours,"), 23, 159, 259, kScriptFont},
}};

platform::PageText pictureText(const PictureWords &w)
{
    // The blank after the words parts them from the name that follows, for a reader that goes
    // by where the letters are.
    return {.text = w.text + QLatin1Char(' '),
            .baseline = QPointF(w.left, w.baseline),
            .font = platform::toFont(w.font),
            .width = qreal(w.right - w.left + 1)};
}
} // namespace

platform::PageWords excuseme::pageWords() const
{
    platform::PageWords words;
    const auto add = [&](const platform::Label *l) {
        for (const platform::Label::DrawnLine &line : l->drawnLines())
            if (!line.text.trimmed().isEmpty())
                words.append({.text = line.text, .baseline = line.baseline + l->pos(), .font = l->font()});
    };
    words.append(pictureText(kPictureWords[0]));
    add(lblDeskOf);
    words.append(pictureText(kPictureWords[1]));
    add(lblTo);
    words.append(pictureText(kPictureWords[2]));
    add(lblFrom);
    add(lblReason);
    words.append(pictureText(kPictureWords[3]));
    add(lblSincerely);
    return words;
}

QString excuseme::spokenText() const
{
    // The words drawn in the picture, each before the label that follows it on the page.
    const std::pair<QLatin1StringView, const platform::Label *> lines[] = {{kPictureWords[0].text, lblDeskOf},
                                                                           {kPictureWords[1].text, lblTo},
                                                                           {kPictureWords[2].text, lblFrom},
                                                                           {QLatin1StringView(), lblReason},
                                                                           {kPictureWords[3].text, lblSincerely}};
    QStringList words;
    for (const auto &[drawn, label] : lines)
        words << QString(drawn) << platform::spokenCaption(label->caption());
    words.removeAll(QString());
    return words.join(QLatin1Char(' ')) + QStringLiteral(". Ctrl+P prints the note, Ctrl+S saves it as a PDF file.");
}

void excuseme::copyNote()
{
    auto *data = new QMimeData;
    data->setImageData(grabClient());
    data->setText(noteText());
    QGuiApplication::clipboard()->setMimeData(data);
}

void excuseme_handlers::DBPush1_Click(Windows &w)
{
    if (!w.note().printNote())
        return;
    w.note().hide();
    CenterForm(w.main());
    w.main().Label1->setCaption(kPromptText);
    w.main().show();
    w.note().reportPrintProblem(w.main());
}

void excuseme_handlers::DBPush2_Click(Windows &w)
{
    w.note().hide();
    w.main().Label1->setCaption(kPromptText);
    w.main().show();
}

} // namespace fib
