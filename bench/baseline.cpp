// The yardstick of the benchmarks: about the least a Qt Widgets program does to show a window
// of the main window's client size with one label. Like the program, it says when its window's
// first frame is painted (category bench.paint), so both start-ups pay for the same marker.
//
//   bench_baseline                 shows the window until it is ended
//   bench_baseline --repaints N    after the first frame, times N repaints of the window and
//                                  prints them as "figures: {json}"
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcBaselinePaint, "bench.paint", QtWarningMsg)

namespace {

class BaselineWindow : public QWidget {
public:
    BaselineWindow()
    {
        setFixedSize(242, 282);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Go Ahead, Make An Excuse!!")));
    }
    bool painted() const { return painted_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted_) {
            painted_ = true;
            qCDebug(lcBaselinePaint, "first frame: baseline");
        }
    }

private:
    bool painted_ = false;
};

int timeRepaints(QApplication &app, BaselineWindow &w, int n)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(20000);
    while (!w.painted() && watchdog.isActive())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    if (!w.painted()) {
        std::fprintf(stderr, "bench_baseline: the window was never painted\n");
        return 1;
    }
    std::vector<double> ms;
    ms.reserve(size_t(n));
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        w.repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const QJsonObject figures{{QStringLiteral("repaints"), n},
                              {QStringLiteral("repaint_ms_median"), ms[ms.size() / 2]},
                              {QStringLiteral("repaint_ms_p90"), ms[ms.size() * 9 / 10]}};
    std::printf("figures: %s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int repaints = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repaints") == 0)
            repaints = std::atoi(argv[i + 1]);
    QApplication app(argc, argv);
    BaselineWindow w;
    w.show();
    if (repaints > 0)
        return timeRepaints(app, w, repaints);
    return app.exec();
}
