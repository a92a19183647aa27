#include "notecommand.h"

#include "cli/options.h"
#include "cli/terminal.h"
#include "excuse/table/excusetable.h"
#include "help/frmhelp.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/start/appsetup.h"
#include "platform/start/scaling.h"
#include "windows/windows.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <memory>

namespace fib {
namespace {

// The windows a note needs, none of them on a screen one can see: the balloon that holds the
// excuse, the dialog and the note.
class NoteWindows final : public Windows {
public:
    Main &main() override { return main_; }
    frmHelp &help() override
    {
        if (!help_)
            help_ = std::make_unique<frmHelp>();
        return *help_;
    }
    frmExcuseInfo &excuseInfo() override { return excuseInfo_; }
    excuseme &note() override { return note_; }

private:
    Main main_;
    frmExcuseInfo excuseInfo_;
    excuseme note_;
    std::unique_ptr<frmHelp> help_;
};

struct Field {
    const char *option;
    const std::string &bytes;
    int limit; // the most characters the dialog's text box for it takes
};

// The limit of the dialog's text box `name`, as its table sets it.
consteval int boxLimit(std::string_view name)
{
    return kExcuseInfoControls[platform::rowOf(kExcuseInfoControls, name)].maxLength;
}

std::string utf8(const QString &s) { return s.toUtf8().toStdString(); }

// The name of a field as the dialog would hold it, or what is wrong with it: the box's own limit
// (a name is refused, never cut), and one line of text.
std::optional<QString> fieldText(const Field &f, std::string &problem)
{
    std::u32string text;
    if (!cli::decodeName(f.bytes, text)) {
        problem = std::string("the name of ") + f.option + " is not valid text";
        return std::nullopt;
    }
    QString name = QString::fromUcs4(text.data(), qsizetype(text.size()));
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) {
            problem = std::string(f.option) + " holds a line break or another control character; a name is one line";
            return std::nullopt;
        }
    if (name.size() > f.limit) {
        problem = std::string(f.option) + " takes at most " + std::to_string(f.limit) +
                  " characters, as the dialog's field does; '" + f.bytes + "' has " + std::to_string(name.size());
        return std::nullopt;
    }
    return name;
}

// Qt's own remarks on its way (no runtime folder, say) are not the program's to make; what stops
// it is still said, in the program's name.
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        cli::complain(utf8(text));
}

// A sentence of the windows' messages on one line of standard error.
std::string oneLine(QString s) { return utf8(s.replace(QLatin1Char('\n'), QLatin1Char(' '))); }

} // namespace

int runNoteCommand(const cli::Options &o, char *program)
{
    const Field fields[] = {{"--for", o.forName, boxLimit("txtWhoFrom")},
                            {"--to", o.toName, boxLimit("txtTo")},
                            {"--from", o.fromName, boxLimit("txtDesk")}};
    QString names[3];
    for (int i = 0; i < 3; ++i) {
        std::string problem;
        const std::optional<QString> name = fieldText(fields[i], problem);
        if (!name)
            return cli::refuse(problem);
        names[i] = *name;
    }
    const int index = cli::chosenExcuse(o);
    // The sizes the window would refuse, the note refuses as well: its page is the window's.
    if (const QString problem = platform::impossibleScaling(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem)); // in the program's name already
        return 1;
    }

    // The page is drawn offscreen: no display is opened, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(qtMessage);
    platform::prepareApplication();
    int argc = 1;
    char *argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fibwright"));
    QApplication::setApplicationVersion(QStringLiteral(FIB_VERSION));
    platform::setupApplication(app);

    NoteWindows w;
    const std::string_view excuse = excuseText(index);
    w.main().Label1->setCaption(QString::fromLatin1(excuse.data(), qsizetype(excuse.size())));
    w.excuseInfo().txtWhoFrom->setText(names[0]);
    w.excuseInfo().txtTo->setText(names[1]);
    w.excuseInfo().txtDesk->setText(names[2]);
    frmExcuseInfo_handlers::DBPush1_Click(w);
    excuseme &n = w.note();
    // The note as it stands on a desktop once shown: the active window, its Bye button with the
    // keyboard focus (and the focus's frame on the page).
    n.activateWindow();
    for (int round = 0; round < 10 && QApplication::focusWidget() != n.DBPush2; ++round)
        QCoreApplication::processEvents();

    if (o.print) {
        const bool sent = n.printNote();
        const std::optional<platform::PrintResult> &printed = n.lastPrint();
        if (sent && printed && printed->ok())
            return 0;
        cli::complain(oneLine(printed ? kNoteNotPrinted + QLatin1Char(' ') + printed->problem : kNoteNotPrinted));
        return 1;
    }
    const QString file = excuseme::pdfTarget(QFile::decodeName(o.pdf.c_str()));
    const platform::Result saved = excuseme::writePdf(file, n.renderClient(), n.pageWords());
    if (saved.ok())
        return 0;
    cli::complain(oneLine(kNoteNotSaved + QLatin1Char(' ') + file + QStringLiteral(": ") + saved.problem));
    return 1;
}

} // namespace fib
