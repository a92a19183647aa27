// Make Excuses, many times in one process: the program starts on the display it is given,
// and once its main window has painted its first frame, the Make Excuses button is clicked
// again and again, each time letting the event loop paint the home layout afterwards.
//
//   bench_excuse [--requests N]
//
// Prints "figures: {json}": per request (click to home layout painted), per animation frame
// (between two forced repaints, from the window's refreshed signal; the first frame of each
// request, which also hides the controls, apart; median and 90th percentile), and the resident
// set before, after the first ten requests and at the end.
//
// Under callgrind (started with --instr-atstart=no) only the first and the last hundred requests
// are counted, each in a dump of its own; the requests between run uninstrumented, which keeps a
// run of ten thousand within a couple of minutes.
#include "benchutil.h"

#include "app/program.h"
#include "excuse/excuses.h"
#include "main/main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

namespace {

constexpr int kWarmUp = 10;
constexpr int kCounted = 100; // requests counted under callgrind at either end of the run
constexpr int kFramesPerRequest = 11;

// Notes the first paint of a widget after it is armed.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) { w->installEventFilter(this); }
    void arm()
    {
        armed_ = true;
        painted_ = false;
    }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (armed_ && e->type() == QEvent::Paint) {
            painted_ = true;
            armed_ = false;
        }
        return false;
    }

private:
    bool armed_ = false;
    bool painted_ = false;
};

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The index (1 to 100) of the excuse the balloon shows; no two excuses are alike.
int excuseIndex(const QString &shown)
{
    const auto at = std::find_if(fib::kExcuseTexts.begin(), fib::kExcuseTexts.end(), [&shown](std::string_view text) {
        return QString::fromUtf8(text.data(), qsizetype(text.size())) == shown;
    });
    return int(at - fib::kExcuseTexts.begin()) + 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int requests = std::max(kWarmUp + 1, bench::intArg(argc, argv, "--requests", 10000));
    bench::ProgramRun run(argc, argv);
    fib::Main &m = run.main();

    // Every timestamp of the run has its place before the first reading of the resident set
    // (the vector is filled with zeros, so its pages are in memory): the figures' own storage
    // must not pass for growth of the program.
    struct Sample {
        qint64 begin = 0, end = 0;
        qint64 cpuBegin = 0, cpuEnd = 0; // this thread's CPU time: no X server, no waiting
        std::array<qint64, kFramesPerRequest> frames{};
        int frameCount = 0;
    };
    std::vector<Sample> samples(static_cast<size_t>(requests));
    Sample *current = nullptr;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&m, &platform::Form::refreshed, [&] {
        if (current->frameCount < kFramesPerRequest)
            current->frames[size_t(current->frameCount)] = clock.nsecsElapsed();
        ++current->frameCount;
    });
    // The caption of the balloon changes and the label comes back at the end of every request,
    // so its paint is the home layout's.
    PaintWatch home(m.Label1);
    // Waits for the event loop without sleeping between looks, as QTest::qWaitFor would.
    QTimer watchdog;
    watchdog.setSingleShot(true);

    const long rssStart = bench::residentKiB();
    long rssWarm = rssStart;
    for (int i = 0; i < requests; ++i) {
        current = &samples[size_t(i)];
        // Under callgrind the first and the last hundred requests are counted, each in a dump of
        // its own named after the request and the excuse it drew; elsewhere these do nothing.
        const bool counted = i < kCounted || i >= requests - kCounted;
        if (i == 0 || i == std::max(kCounted, requests - kCounted))
            CALLGRIND_START_INSTRUMENTATION;
        if (counted)
            CALLGRIND_ZERO_STATS;
        home.arm();
        current->begin = clock.nsecsElapsed();
        current->cpuBegin = threadCpuNs();
        m.DBPush2->click();
        watchdog.start(5000);
        while (!home.painted() && watchdog.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!home.painted())
            bench::fail(QStringLiteral("request %1: the home layout was not painted").arg(i + 1));
        QCoreApplication::processEvents(); // whatever else the home layout posted
        current->end = clock.nsecsElapsed();
        current->cpuEnd = threadCpuNs();
        if (counted)
            CALLGRIND_DUMP_STATS_AT(
                qPrintable(QStringLiteral("request %1 excuse %2").arg(i + 1).arg(excuseIndex(m.Label1->caption()))));
        if (i + 1 == kCounted && requests - kCounted > kCounted)
            CALLGRIND_STOP_INSTRUMENTATION;
        if (current->frameCount != kFramesPerRequest)
            bench::fail(QStringLiteral("request %1 showed %2 frames, not %3")
                            .arg(i + 1)
                            .arg(current->frameCount)
                            .arg(kFramesPerRequest));
        if (i + 1 == kWarmUp)
            rssWarm = bench::residentKiB();
    }
    const long rssEnd = bench::residentKiB();

    auto ms = [](qint64 from, qint64 to) { return double(to - from) / 1e6; };
    std::vector<double> requestMs, cpuMs, firstFrameMs, frameMs;
    for (const Sample &r : samples) {
        requestMs.push_back(ms(r.begin, r.end));
        cpuMs.push_back(ms(r.cpuBegin, r.cpuEnd));
        firstFrameMs.push_back(ms(r.begin, r.frames[0]));
        for (size_t f = 1; f < r.frames.size(); ++f)
            frameMs.push_back(ms(r.frames[f - 1], r.frames[f]));
    }
    const auto first = std::vector<double>(requestMs.begin(), requestMs.begin() + kWarmUp);
    const auto last = std::vector<double>(requestMs.end() - kWarmUp, requestMs.end());
    const auto cpuFirst = std::vector<double>(cpuMs.begin(), cpuMs.begin() + kWarmUp);
    const auto cpuLast = std::vector<double>(cpuMs.end() - kWarmUp, cpuMs.end());
    // The median of each thousand requests in turn (or each hundred, in a shorter run), to tell a
    // trend from a stray slow request.
    QJsonArray byThousand;
    const size_t step = requestMs.size() >= 2000 ? 1000 : 100;
    for (size_t at = 0; at + step <= requestMs.size(); at += step)
        byThousand.append(
            bench::median(std::vector<double>(requestMs.begin() + long(at), requestMs.begin() + long(at + step))));
    std::vector<double> sortedFrames = frameMs;
    std::sort(sortedFrames.begin(), sortedFrames.end());
    bench::printFigures({
        {QStringLiteral("requests"), requests},
        {QStringLiteral("request_ms_median"), bench::median(requestMs)},
        {QStringLiteral("request_ms_first10_median"), bench::median(first)},
        {QStringLiteral("request_ms_last10_median"), bench::median(last)},
        {QStringLiteral("request_ms_last"), requestMs.back()},
        {QStringLiteral("request_ms_by_thousand"), byThousand},
        {QStringLiteral("request_cpu_ms_first10_median"), bench::median(cpuFirst)},
        {QStringLiteral("request_cpu_ms_last10_median"), bench::median(cpuLast)},
        {QStringLiteral("request_cpu_ms_last"), cpuMs.back()},
        {QStringLiteral("frame_ms_median"), bench::median(frameMs)},
        {QStringLiteral("frame_ms_p90"), sortedFrames[sortedFrames.size() * 9 / 10]},
        {QStringLiteral("first_frame_ms_median"), bench::median(firstFrameMs)},
        {QStringLiteral("rss_kib_start"), qint64(rssStart)},
        {QStringLiteral("rss_kib_after_warmup"), qint64(rssWarm)},
        {QStringLiteral("rss_kib_end"), qint64(rssEnd)},
    });
    return 0;
}
