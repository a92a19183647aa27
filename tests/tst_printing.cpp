// Printing through the print helper against the suite's own print server on the loopback
// interface (fakeipp.h), without a CUPS daemon: what a print asks of the server, the sentences
// of the ways it can fail, the deadline, and Hi's steps with its one-job guard.
#include "fakeipp.h"

#include "app/program.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/print/printing.h"
#include "platform/print/printreport.h"
#include "platform/start/appsetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <list>
#include <sys/stat.h>

namespace {

// The deadline Hi gives a print, and how late its message may come after it: a print server
// that holds Hi costs it the deadline and no more than a few milliseconds on top.
constexpr int kDeadlineMs = 5000;
constexpr int kLateByMs = 100;

QImage page()
{
    QImage i(374, 300, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

// Sets a variable for the life of the guard (the helper inherits the program's environment).
class Variable {
public:
    Variable(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~Variable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

Q_DECLARE_METATYPE(fake::Options)

class tst_printing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void readsTheReportStrictly_data();
    void readsTheReportStrictly();
    void printsThroughTheHelper_data();
    void printsThroughTheHelper();
    void saysWhatWentWrong_data();
    void saysWhatWentWrong();
    void endsAtTheDeadline_data();
    void endsAtTheDeadline();
    void cancelsAJobWithoutItsPage();
    void hiPrintsOnceAndGoesBack();

private:
    QTemporaryDir home_;
};

void tst_printing::initTestCase()
{
    QVERIFY(home_.isValid());
    // No settings of the machine's or of the user's reach the helper.
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(home_.path()));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    platform::setupApplication(*qApp);
    QApplication::setQuitOnLastWindowClosed(false);
}

void tst_printing::readsTheReportStrictly_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("job"); // for a print done; -1 for one that failed or ran late
    const QByteArray start = "fibwright-print 1\nserver /run/cups/cups.sock\nstage connecting\nstage answer\n";
    QTest::newRow("a print done") << start + "paper name iso_a4_210x297mm\nwant page\nstage page\ndone 42 NotePDF\n"
                                  << true << 42;
    QTest::newRow("a print refused") << start + "failed The printer NotePDF refused the page.\n" << true << -1;
    QTest::newRow("late at the settings") << QByteArray("fibwright-print 1\nlate\n") << true << -1;
    QTest::newRow("another protocol") << QByteArray("fibwright-print 2\nlate\n") << false << 0;
    QTest::newRow("no protocol") << QByteArray("server x\nlate\n") << false << 0;
    QTest::newRow("a stage again") << start + "stage answer\nlate\n" << false << 0;
    QTest::newRow("a stage before the server")
        << QByteArray("fibwright-print 1\nstage connecting\nlate\n") << false << 0;
    QTest::newRow("done before the page") << start + "done 42 NotePDF\n" << false << 0;
    QTest::newRow("a job numbered 0") << start + "want page\nstage page\ndone 0 NotePDF\n" << false << 0;
    // A server numbers its jobs as it likes, up to IPP's largest integer.
    QTest::newRow("a job numbered 2147483647") << start + "want page\nstage page\ndone 2147483647 NotePDF\n"
                                               << true << 2147483647;
    QTest::newRow("a job numbered 2147483648") << start + "want page\nstage page\ndone 2147483648 NotePDF\n"
                                               << false << 0;
    QTest::newRow("a job numbered 042") << start + "want page\nstage page\ndone 042 NotePDF\n" << false << 0;
    QTest::newRow("a line after the end") << start + "late\nstage page\n" << false << 0;
    QTest::newRow("an unfinished last line") << start + "failed The printer" << false << 0;
    QTest::newRow("a kind not known") << start + "maybe\n" << false << 0;
    QTest::newRow("a control character") << start + "failed The \x1b[2Jprinter.\n" << false << 0;
    QTest::newRow("bytes that are no UTF-8") << start + "failed The \xff printer.\n" << false << 0;
    QTest::newRow("a line too long") << start + "failed " + QByteArray(4096, 'x') + "\n" << false << 0;
    QTest::newRow("a paper of no form") << start + "paper size 210 x\nwant page\n" << false << 0;
    QTest::newRow("five papers") << start + QByteArray("paper name a4\n").repeated(5) << false << 0;
}

// The helper's report is taken only as it is meant to be written, whatever comes down the pipe.
void tst_printing::readsTheReportStrictly()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, trusted);
    QFETCH(int, job);
    // Fed byte by byte, as a pipe may give it, and whole: the same reading.
    for (const qsizetype piece : {qsizetype(1), report.size()}) {
        platform::printhelper::ReportReader r;
        for (qsizetype at = 0; at < report.size(); at += piece)
            r.feed(QByteArrayView(report).sliced(at, std::min(piece, report.size() - at)));
        r.finish();
        QCOMPARE(r.report().fault.isEmpty(), trusted);
        if (trusted)
            QCOMPARE(r.report().jobId, std::max(job, 0));
        if (job > 0)
            QCOMPARE(r.report().end, platform::printhelper::Report::End::Done);
    }
}

void tst_printing::printsThroughTheHelper_data()
{
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("connections");
    QTest::newRow("one connection for the whole print") << false << 1;
    // A server that closes after each answer gets a new connection for each request.
    QTest::newRow("a server that closes after each answer") << true << 3;
}

void tst_printing::printsThroughTheHelper()
{
    QFETCH(bool, closes);
    QFETCH(int, connections);
    fake::Server server({.closeAfterAnswer = closes});
    QVERIFY(server.listening());
    const Variable cups("CUPS_SERVER", server.address().toLatin1());

    const platform::PrintResult out = platform::printPage(page(), QStringLiteral("Fibwright note"));
    QVERIFY2(out.ok(), qPrintable(out.problem));
    QCOMPARE(out.jobId, 7);
    QCOMPARE(out.destination, QStringLiteral("Fake"));
    QVERIFY(!out.abandoned);
    QCOMPARE(server.operations(), (QList<quint16>{fake::kGetDefault, fake::kCreateJob, fake::kSendDocument}));
    QCOMPARE(server.connections(), connections);
    QVERIFY(server.document().startsWith("%PDF-"));
}

void tst_printing::saysWhatWentWrong_data()
{
    QTest::addColumn<fake::Options>("options");
    QTest::addColumn<QByteArray>("lpdest");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QList<quint16>>("asked");

    const QList<quint16> upToCreate{fake::kGetDefault, fake::kCreateJob};
    QTest::newRow("a job without its number")
        << fake::Options{.jobWithoutId = true} << QByteArray()
        << "The printer Fake took the job without giving it a number, so the page was not sent." << upToCreate;
    QTest::newRow("moved for good")
        << fake::Options{.httpStatus = 301, .location = "ipp://elsewhere:631/printers/Fake"} << QByteArray()
        << "The print server (127.0.0.1:%1) sent the request on to another address (HTTP 301), "
           "ipp://elsewhere:631/printers/Fake, which this program does not follow."
        << QList<quint16>{fake::kGetDefault};
    QTest::newRow("moved for now")
        << fake::Options{.httpStatus = 307} << QByteArray()
        << "The print server (127.0.0.1:%1) sent the request on to another address (HTTP 307), "
           "which this program does not follow."
        << QList<quint16>{fake::kGetDefault};
    QTest::newRow("encryption asked for")
        << fake::Options{.httpStatus = 426} << QByteArray()
        << "The print server (127.0.0.1:%1) asks for an encrypted connection (HTTP 426). Set the print system's "
           "encryption to \"Required\" for this server to print there."
        << QList<quint16>{fake::kGetDefault};
    // 30,000 characters of the server's words: the sentence keeps 200 of them.
    QTest::newRow("a refusal at great length")
        << fake::Options{.refusal = QByteArray(30000, 'x')} << QByteArray()
        << QStringLiteral("The printer Fake refused the page: %2\u2026.").arg(QString(200, QLatin1Char('x')))
        << upToCreate;
    QTest::newRow("words that are no markup")
        << fake::Options{.refusal = "<b>out</b> of paper\r\n"} << QByteArray()
        << "The printer Fake refused the page: <b>out</b> of paper." << upToCreate;
    // libcups recurses once for each level: the helper dies of it, the program does not.
    QTest::newRow("collections 8,000 deep")
        << fake::Options{.nestedCollections = 8000} << QByteArray()
        << "The print server (127.0.0.1:%1) gave an answer that could not be understood."
        << QList<quint16>{fake::kGetDefault};
    // A queue whose address does not fit is refused by the name's source, and nothing is asked.
    QTest::newRow("a queue name too long")
        << fake::Options{} << QByteArray(1100, 'q')
        << "The printer name given by LPDEST is too long to be a printer's name." << QList<quint16>{};
    QTest::newRow("a queue name of 200 accented letters")
        << fake::Options{} << QString(200, QChar(0xe9)).toUtf8()
        << "The printer name given by LPDEST is too long to be a printer's name." << QList<quint16>{};
}

void tst_printing::saysWhatWentWrong()
{
    QFETCH(fake::Options, options);
    QFETCH(QByteArray, lpdest);
    QFETCH(QString, said);
    QFETCH(QList<quint16>, asked);
    fake::Server server(options);
    QVERIFY(server.listening());
    const Variable cups("CUPS_SERVER", server.address().toLatin1());
    std::optional<Variable> dest;
    if (!lpdest.isEmpty())
        dest.emplace("LPDEST", lpdest);
    const QTemporaryDir deaths;
    const auto logs = options.nestedCollections > 0 ? fake::sanitizerLogsForADeath(QFile::encodeName(deaths.path()))
                                                    : QList<QPair<QByteArray, QByteArray>>{};
    std::list<Variable> sanitizers; // after `logs`, whose names they point at
    for (const auto &[name, value] : logs)
        sanitizers.emplace_back(name.constData(), value);

    QElapsedTimer t;
    t.start();
    const platform::PrintResult out = platform::printPage(page(), QStringLiteral("Fibwright note"));
    qInfo("%lld ms: %s", t.elapsed(), qPrintable(out.problem));
    QCOMPARE(out.problem,
             said.contains(QLatin1String("%1")) ? said.arg(server.address().section(QLatin1Char(':'), 1)) : said);
    QCOMPARE(out.jobId, 0);
    QVERIFY(t.elapsed() < kDeadlineMs);
    QList<quint16> wanted = asked;
    // A job that was made and got no page is cancelled.
    if (asked.contains(fake::kCreateJob) && !options.jobWithoutId && options.refusal.isEmpty())
        wanted << fake::kCancelJob;
    QCOMPARE(server.operations(), wanted);
}

void tst_printing::endsAtTheDeadline_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("a server that never answers")
        << "silent" << "The print server (127.0.0.1:%1) did not answer in time (within 5 seconds).";
    // libcups opens the file with a blocking open(): the helper hangs before it knows the server.
    // The TLS upgrade waits in a poll of its own, out of the helper's reach.
    QTest::newRow("encryption required, a server that never answers")
        << "encrypted" << "The print server (127.0.0.1:%1) could not be reached in time (within 5 seconds).";
    QTest::newRow("client.conf a FIFO") << "fifo"
                                        << "The print system's settings could not be read in time (within 5 seconds).";
    QTest::newRow("client.conf /dev/zero")
        << "zero" << "The print system's settings could not be read in time (within 5 seconds).";
}

// Whatever holds the helper, Hi's message comes at the deadline, not after.
void tst_printing::endsAtTheDeadline()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    fake::Server server({.neverAnswers = true});
    QVERIFY(server.listening());
    const Variable cups("CUPS_SERVER", server.address().toLatin1());
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".cups"))));
    const QByteArray conf = QFile::encodeName(home.filePath(QStringLiteral(".cups/client.conf")));
    if (how == QLatin1String("fifo"))
        QVERIFY(::mkfifo(conf.constData(), 0600) == 0);
    else if (how == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QFile::decodeName(conf)));
    const Variable user("HOME", QFile::encodeName(home.path()));
    const Variable encryption("CUPS_ENCRYPTION", how == QLatin1String("encrypted") ? "Required" : "IfRequested");

    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer t;
    t.start();
    const platform::PrintResult out = platform::printPage(page(), QStringLiteral("Fibwright note"));
    const qint64 took = t.elapsed();
    qInfo("%lld ms, %d ticks of the event loop: %s", took, ticks, qPrintable(out.problem));
    QCOMPARE(out.problem,
             said.contains(QLatin1String("%1")) ? said.arg(server.address().section(QLatin1Char(':'), 1)) : said);
    QVERIFY2(took >= kDeadlineMs - 400 && took <= kDeadlineMs + kLateByMs, qPrintable(QString::number(took)));
    // The program went on handling its events all along (its windows repainted).
    QVERIFY2(ticks >= 40, qPrintable(QString::number(ticks)));
}

// A job made whose page did not go in time is cancelled before the helper is ended.
void tst_printing::cancelsAJobWithoutItsPage()
{
    fake::Server server({.holdsTheDocument = true});
    QVERIFY(server.listening());
    const Variable cups("CUPS_SERVER", server.address().toLatin1());
    const platform::PrintResult out = platform::printPage(page(), QStringLiteral("Fibwright note"));
    QCOMPARE(out.problem, QStringLiteral("The print server (%1) did not take the page in time (within 5 seconds).")
                              .arg(server.address()));
    QCOMPARE(server.operations(),
             (QList<quint16>{fake::kGetDefault, fake::kCreateJob, fake::kSendDocument, fake::kCancelJob}));
}

// Hi prints once, whatever clicks come while it waits, and then goes back to Main.
void tst_printing::hiPrintsOnceAndGoesBack()
{
    fake::Server server({});
    QVERIFY(server.listening());
    const Variable cups("CUPS_SERVER", server.address().toLatin1());
    fib::Program p;
    p.start();
    QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
    fib::Main_handlers::DBPush4_Click(p);
    p.excuseInfo().txtWhoFrom->setText(QStringLiteral("Bobby"));
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    QVERIFY(QTest::qWaitForWindowExposed(&p.note()));

    QStringList steps;
    connect(p.main().Label1, &platform::Label::captionChanged, this,
            [&](const QString &c) { steps << QStringLiteral("Label1 := ") + c; });
    bool clickedWhilePrinting = false;
    QTimer::singleShot(0, this, [&] {
        clickedWhilePrinting = QGuiApplication::overrideCursor() != nullptr;
        steps << (p.note().isVisible() ? QStringLiteral("printing, the note shown") : QStringLiteral("printing"));
        p.note().DBPush1->click();
    });
    p.note().DBPush1->click();
    QVERIFY(clickedWhilePrinting);
    QVERIFY(p.note().lastPrint() && p.note().lastPrint()->ok());
    QCOMPARE(steps, (QStringList{QStringLiteral("printing, the note shown"),
                                 QStringLiteral("Label1 := ") + fib::kPromptText}));
    QVERIFY(!p.note().isVisible());
    QVERIFY(p.main().isVisible());
    QVERIFY(!p.main().findChild<QMessageBox *>(QStringLiteral("printProblem")));
    QCOMPARE(server.operations(), (QList<quint16>{fake::kGetDefault, fake::kCreateJob, fake::kSendDocument}));
}

QTEST_MAIN(tst_printing)
#include "tst_printing.moc"
