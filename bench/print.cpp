// Printing the note, many times in one process, against the print server named by CUPS_SERVER
// (tests/print/harness.py starts a private one with a cups-pdf queue as its default). Each round
// goes as a user would: Print Excuse on the main window, the three names typed into the
// dialog, Yes, and Hi on the note, which prints and goes back to the main window.
//
//   bench_print [--prints N]
//   bench_print --silent [--prints N]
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
#include "benchutil.h"

#include "app/program.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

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

// The process's resident memory now, in KiB (`field` "VmRSS:"), or at its peak ("VmHWM:").
qint64 memoryKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Hi against a silent server, until the message says the note was not printed; the message is
// closed as a user closes it, with its OK button.
int silentRounds(bench::ProgramRun &run, int rounds)
{
    std::vector<double> toMessageMs;
    QElapsedTimer clock;
    qint64 afterFirstKiB = 0;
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
            afterFirstKiB = memoryKiB("VmRSS:");
    }
    bench::printFigures({
        {QStringLiteral("rounds"), rounds},
        {QStringLiteral("peak_rss_kib"), double(memoryKiB("VmHWM:"))},
        {QStringLiteral("rss_kib_after_first"), double(afterFirstKiB)},
        {QStringLiteral("rss_kib_end"), double(memoryKiB("VmRSS:"))},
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
    const int prints = std::max(1, bench::intArg(argc, argv, "--prints", silent ? 2 : 10));
    bench::ProgramRun run(argc, argv);
    fib::Main &m = run.main();
    if (silent)
        return silentRounds(run, prints);

    QElapsedTimer clock;
    clock.start();
    fib::excuseme &note = run.program().note();
    HideWatch hidden(&note, clock);
    std::vector<double> acceptedMs, clickMs;
    qint64 afterFirstKiB = 0;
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
            afterFirstKiB = memoryKiB("VmRSS:");
    }

    bench::printFigures({
        {QStringLiteral("prints"), prints},
        {QStringLiteral("accepted_ms_median"), bench::median(acceptedMs)},
        {QStringLiteral("click_ms_median"), bench::median(clickMs)},
        {QStringLiteral("accepted_ms"), bench::jsonArray(acceptedMs)},
        {QStringLiteral("rss_kib_after_first"), double(afterFirstKiB)},
        {QStringLiteral("rss_kib_end"), double(memoryKiB("VmRSS:"))},
    });
    return 0;
}
