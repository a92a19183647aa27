// Printing the note, many times in one process, against the print server named by CUPS_SERVER
// (tests/print/harness.py starts a private one with a cups-pdf queue as its default). Each round
// goes as a user would: Print Excuse on the main window, the three names typed into the
// dialog, Yes, and Hi on the note, which prints and goes back to the main window.
//
//   bench_print [--prints N]
//   bench_print --silent [--prints N]
//   bench_print --save DIR [--prints N]
//
// Times Hi from the click until the note window hides, which it does as soon as the print
// server has accepted the job, and the whole click. Between rounds it waits, untimed, for
// cups-pdf to finish the page, so that no job is rendered while the next one is timed, and
// removes the page (from FIB_PDF_DIR).
//
// With --silent, CUPS_SERVER names a server that misbehaves (takes the connection and never
// answers, drips its answer, sends without end): each round times Hi from the click to the
// message that the note was not printed; the figures also give the message, the peak memory,
// and the resident memory after the first round and after the last.
//
// With --save, no print server is needed: each round saves the note on screen as a PDF file in
// DIR, as Ctrl+S does once its file dialog is answered, and times that; the figures also give
// how much the first save raised the process's peak memory, and the file's size.
#include "benchutil.h"

#include "app/program.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstring>
#include <vector>

namespace {

constexpr int kWindowWatchdogMs = 20000;
constexpr int kPageWatchdogMs = 60000;

// The moment the watched window is hidden.
class HideWatch : public QObject {
public:
    HideWatch(QWidget *w, const QElapsedTimer &clock) : clock_(clock) { w->installEventFilter(this); }
    qint64 hiddenAt() const { return at_; }
    void reset() { at_ = -1; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && at_ < 0)
            at_ = clock_.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer &clock_;
    qint64 at_ = -1;
};

void waitExposed(QWidget *w, const char *what)
{
    if (!QTest::qWaitForWindowExposed(w, kWindowWatchdogMs))
        bench::fail(QStringLiteral("%1 was not shown").arg(QLatin1String(what)));
}

// Asked of the print server with lpstat, so that this program, like the real one, never loads
// libcups (only its print helper does).
bool jobFinished(const QString &queue, int job)
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"),
                 {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue});
    if (!lpstat.waitForFinished(kWindowWatchdogMs))
        return false;
    const QRegularExpression line(QStringLiteral("^%1-%2\\s").arg(QRegularExpression::escape(queue)).arg(job),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLocal8Bit(lpstat.readAllStandardOutput())).hasMatch();
}

// cups-pdf names the page after the job title and number, e.g. "Fibwright_note-job_3.pdf".
void removePage(int job)
{
    const QString dir = qEnvironmentVariable("FIB_PDF_DIR");
    if (dir.isEmpty())
        return;
    const QRegularExpression name(QStringLiteral("^Fibwright_note.*-job_%1\\.pdf$").arg(job));
    for (const QString &file : QDir(dir).entryList(QDir::Files))
        if (name.match(file).hasMatch())
            QFile::remove(dir + QLatin1Char('/') + file);
}

// Print Excuse, the three names, Yes: the note is on screen.
void fillTheNote(bench::ProgramRun &run)
{
    run.main().DBPush4->click();
    fib::frmExcuseInfo &d = run.program().excuseInfo();
    waitExposed(&d, "the excuse information dialog");
    for (auto [box, text] :
         {std::pair{d.txtWhoFrom, "Bobby Tables"}, {d.txtTo, "Mr. Smith"}, {d.txtDesk, "jane doe"}}) {
        box->clear();
        QTest::keyClicks(box, QLatin1String(text));
    }
    d.DBPush1->click();
    waitExposed(&run.program().note(), "the note");
}

// Save as PDF of the note on screen, `rounds` times, into `dir`.
int saveRounds(bench::ProgramRun &run, int rounds, const QString &dir)
{
    fillTheNote(run);
    fib::excuseme &note = run.program().note();
    const QString path = QDir(dir).filePath(fib::kNotePdfName);
    std::vector<double> saveMs;
    long firstRiseKiB = 0;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        bench::resetPeakResident();
        const long before = bench::residentKiB();
        clock.start();
        const platform::Result saved =
            platform::savePagePdf(note.renderClient(), {.path = path, .title = fib::kNotePdfTitle}, note.pageWords());
        saveMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!saved.ok())
            bench::fail(QStringLiteral("save %1: %2").arg(i + 1).arg(saved.problem));
        if (i == 0)
            firstRiseKiB = bench::peakResidentKiB() - before;
    }
    bench::printFigures({
        {QStringLiteral("saves"), rounds},
        {QStringLiteral("save_ms_median"), bench::median(saveMs)},
        {QStringLiteral("save_ms"), bench::jsonArray(saveMs)},
        {QStringLiteral("first_save_peak_rise_kib"), double(firstRiseKiB)},
        {QStringLiteral("file_bytes"), double(QFileInfo(path).size())},
    });
    return 0;
}

// Hi against a silent server, until the message says the note was not printed; the message is
// closed as a user closes it, with its OK button.
int silentRounds(bench::ProgramRun &run, int rounds)
{
    std::vector<double> toMessageMs;
    QElapsedTimer clock;
    long afterFirstKiB = 0;
    for (int i = 0; i < rounds; ++i) {
        fillTheNote(run);
        clock.start();
        run.program().note().DBPush1->click();
        auto *box = run.main().findChild<QMessageBox *>(QStringLiteral("printProblem"));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const auto &outcome = run.program().note().lastPrint();
        if (!box || !outcome || outcome->ok())
            bench::fail(QStringLiteral("round %1: no message that the note was not printed").arg(i + 1));
        toMessageMs.push_back(ms);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i == 0)
            afterFirstKiB = bench::residentKiB();
    }
    bench::printFigures({
        {QStringLiteral("rounds"), rounds},
        {QStringLiteral("peak_rss_kib"), double(bench::peakResidentKiB())},
        {QStringLiteral("rss_kib_after_first"), double(afterFirstKiB)},
        {QStringLiteral("rss_kib_end"), double(bench::residentKiB())},
        {QStringLiteral("message"), run.program().note().lastPrint()->problem},
        {QStringLiteral("to_message_ms_median"), bench::median(toMessageMs)},
        {QStringLiteral("to_message_ms"), bench::jsonArray(toMessageMs)},
    });
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool silent = bench::hasArg(argc, argv, "--silent");
    const QString saveDir = [&] {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--save") == 0)
                return QString::fromLocal8Bit(argv[i + 1]);
        return QString();
    }();
    const int prints = std::max(1, bench::intArg(argc, argv, "--prints", silent ? 2 : 10));
    bench::ProgramRun run(argc, argv);
    fib::Main &m = run.main();
    if (silent)
        return silentRounds(run, prints);
    if (!saveDir.isEmpty())
        return saveRounds(run, prints, saveDir);

    QElapsedTimer clock;
    clock.start();
    fib::excuseme &note = run.program().note();
    HideWatch hidden(&note, clock);
    std::vector<double> acceptedMs, clickMs;
    long afterFirstKiB = 0;
    for (int i = 0; i < prints; ++i) {
        fillTheNote(run);

        hidden.reset();
        const qint64 begin = clock.nsecsElapsed();
        note.DBPush1->click();
        const qint64 end = clock.nsecsElapsed();
        const auto &outcome = run.program().note().lastPrint();
        if (!outcome || !outcome->ok())
            bench::fail(QStringLiteral("print %1 failed: %2")
                            .arg(i + 1)
                            .arg(outcome ? outcome->problem : QStringLiteral("nothing was printed")));
        if (hidden.hiddenAt() < 0)
            bench::fail(QStringLiteral("print %1: the note did not hide").arg(i + 1));
        acceptedMs.push_back(double(hidden.hiddenAt() - begin) / 1e6);
        clickMs.push_back(double(end - begin) / 1e6);

        waitExposed(&m, "the main window");
        const QString queue = outcome->destination;
        const int job = outcome->jobId;
        if (!QTest::qWaitFor([&] { return jobFinished(queue, job); }, kPageWatchdogMs))
            bench::fail(QStringLiteral("job %1 on %2 did not finish").arg(job).arg(queue));
        removePage(job);
        if (i == 0)
            afterFirstKiB = bench::residentKiB();
    }

    bench::printFigures({
        {QStringLiteral("prints"), prints},
        {QStringLiteral("accepted_ms_median"), bench::median(acceptedMs)},
        {QStringLiteral("click_ms_median"), bench::median(clickMs)},
        {QStringLiteral("accepted_ms"), bench::jsonArray(acceptedMs)},
        {QStringLiteral("rss_kib_after_first"), double(afterFirstKiB)},
        {QStringLiteral("rss_kib_end"), double(bench::residentKiB())},
    });
    return 0;
}
