/*
 * Runs the real program inside a benchmark process and supplies the measuring helpers around it.
 * The ProgramRun constructor sets up Qt, diverts its log messages through catchFirstFrame, starts
 * the program and waits until the main window's first frame has been logged. The handler is a
 * plain function, so it passes this on through the file-wide mainFramed. Memory figures come from
 * /proc/self.
 */
#include "benchutil.h"

#include "app/program.h"
#include "platform/start/appsetup.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {
QtMessageHandler previousHandler = nullptr;
bool mainFramed = false;

// Takes the program's first-frame trace for itself; every other message goes on as usual.
void catchFirstFrame(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other messages of this category are dropped as well, since the benchmark itself switched
    // them on.
    if (type == QtDebugMsg && context.category && std::strcmp(context.category, "fibwright.paint") == 0) {
        if (message == QLatin1String("first frame: Main"))
            mainFramed = true;
        return;
    }
    previousHandler(type, context, message);
}
} // namespace

// prepared_ is declared before app_, so this runs before QApplication is constructed; reordering
// the members would break that.
ProgramRun::Prepared::Prepared() { platform::prepareApplication(); }

ProgramRun::ProgramRun(int &argc, char **argv) : app_(argc, argv)
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("Fibwright"));
    QApplication::setApplicationVersion(QStringLiteral(FIB_VERSION));
    platform::setupApplication(app_);

    constexpr int timeoutMs = 20000;
    // The handler and the filter must both be in place before start(), or the first frame could go
    // by unseen.
    previousHandler = qInstallMessageHandler(catchFirstFrame);
    QLoggingCategory::setFilterRules(QStringLiteral("fibwright.paint.debug=true"));
    program_.start();
    // qWaitFor keeps processing events while it waits, which lets the window paint.
    if (!QTest::qWaitFor([] { return mainFramed; }, timeoutMs))
        fail(QStringLiteral("the main window reported no first frame within %1 ms").arg(timeoutMs));
}

fib::Main &ProgramRun::main() { return program_.main(); }

namespace {
// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:").
long statusKiB(const char *field)
{
    // The field name includes its colon. "VmRSS:   5120 kB" is cut to "5120 kB" and gives 5120; -1
    // means the file or the field could not be read.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

long residentKiB() { return statusKiB("VmRSS:"); }

long peakResidentKiB() { return statusKiB("VmHWM:"); }

void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Takes a copy because nth_element reorders it. For {4, 1, 3, 2} mid is 2 and upper is 3; the
// largest value before it is 2, so the result is 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2)
        return upper;
    return (upper + *std::max_element(v.begin(), v.begin() + long(mid))) / 2;
}

QJsonArray jsonArray(const std::vector<double> &v)
{
    QJsonArray a;
    for (double x : v)
        a.append(x);
    return a;
}

int intArg(int argc, char **argv, const char *name, int fallback)
{
    // Stops one short of the end, so a name with no value after it gives the fallback.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

bool hasArg(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

void printFigures(const QJsonObject &figures)
{
    std::printf("figures: %s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    // Sends the line out at once, even when stdout is a pipe and fully buffered.
    std::fflush(stdout);
}

void fail(const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(why));
    // Exits without unwinding, so a ProgramRun under construction is not destroyed.
    std::exit(1);
}

} // namespace bench
