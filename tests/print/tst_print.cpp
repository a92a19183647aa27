// The note printed through a real CUPS daemon with a PDF printer (cups-pdf), run by harness.py:
// the page that arrives is compared with the note window, and the ways a print can fail are
// reported on the main window.
#include "app/program.h"
#include "excuse/table/excusetable.h"
#include "fakeipp.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/start/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cups/cups.h>
#include <deque>
#include <functional>
#include <linux/capability.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A message's words as they read on screen: the program's style may hand the box's words to Qt
// as rich text (a fixed line height), whose line breaks are then tags; words given as plain text
// read as they are, whatever they hold.
QString wordsOf(const QMessageBox *box)
{
    const QString text = box->text();
    return box->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)
               ? QTextDocumentFragment::fromHtml(text).toPlainText()
               : text;
}

constexpr int kNoteWidth = 374;
constexpr int kNoteHeight = 300;
// The page draws each note pixel at 1/64 inch. Pages are looked at with pdftoppm at 5 page
// pixels a note pixel: from 4 up it draws each image pixel as a sharp block, below that it smooths
// the image, as a viewer does at a small zoom.
constexpr int kDpi = 320;
constexpr int kScale = kDpi / 64;
constexpr int kPageWatchdogMs = 60000;
constexpr int kFailureWatchdogMs = 30000;
// The longest a print server may hold Hi, whatever it does: the deadline of 5 s and the few
// milliseconds it takes to end the print helper.
constexpr int kSilentServerBoundMs = 5100;
// The most a print that fails may add to the program's peak memory. Under AddressSanitizer freed
// memory stays resident a while (its quarantine), so there the figure is shown and not bounded.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryStays = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryStays = true;
#else
constexpr bool kFreedMemoryStays = false;
#endif
#else
constexpr bool kFreedMemoryStays = false;
#endif
constexpr qint64 kMemoryBoundKiB = 24 * 1024;
// A channel difference larger than this counts as a wrong pixel. Through cups-pdf (Ghostscript)
// and pdftoppm the page kept every colour of the note exactly; the margin is for a renderer that
// rounds a colour by a few steps, far below the distance between any two colours of the note.
constexpr int kChannelTolerance = 24;
// At most this many wrong note pixels, of 112200: none were measured. A slight blur of the page
// (Gaussian, radius half a page pixel) gave about 16000, JPEG recompression 27000, a note with
// other words 7600; 16 pixels are less than a comma of the script face.
constexpr int kWrongPixelsAllowed = 16;

QString env(const char *name) { return qEnvironmentVariable(name); }

struct Run {
    int exitCode = -1;
    QString out;
};

Run run(const QString &program, const QStringList &args, int watchdogMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(watchdogMs))
        return r;
    if (!p.waitForFinished(watchdogMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Commands for the private daemon run with the program's environment, so they reach the same one.
bool admin(const QString &program, const QStringList &args)
{
    const Run r = run(program, args);
    if (r.exitCode != 0)
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))), qPrintable(r.out));
    return r.exitCode == 0;
}

// Points libcups at another server, as a program started with this CUPS_SERVER would be.
void useServer(const QString &server)
{
    qputenv("CUPS_SERVER", server.toLocal8Bit());
    cupsSetServer(nullptr);
}

// The outer rectangle of a window is centred on its screen within one pixel each way.
bool centred(QWidget *w)
{
    const QRect screen = w->screen()->geometry();
    const QRect outer = w->frameGeometry();
    const int dx = (outer.left() - screen.left()) - (screen.right() - outer.right());
    const int dy = (outer.top() - screen.top()) - (screen.bottom() - outer.bottom());
    return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

// What the folder holds now: name -> size and modification time, to tell a new page from an old
// one of the same name (cups-pdf overwrites a file whose name it makes again).
using Listing = QHash<QString, QPair<qint64, qint64>>;
Listing listing(const QString &dir)
{
    Listing l;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files))
        l.insert(fi.fileName(), {fi.size(), fi.lastModified().toMSecsSinceEpoch()});
    return l;
}

// Waits for the page of job `job` (any job: -1) to arrive complete: cups-pdf names it after the
// job title and the job number, e.g. "Fibwright_note-job_3.pdf".
QString waitForPage(const QString &dir, const Listing &before, int job)
{
    const QRegularExpression name(
        QStringLiteral("^Fibwright_note.*-job_%1\\.pdf$").arg(job < 0 ? QStringLiteral("\\d+") : QString::number(job)));
    QElapsedTimer t;
    t.start();
    QString seen;
    qint64 seenSize = -1;
    while (t.elapsed() < kPageWatchdogMs) {
        const Listing now = listing(dir);
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!name.match(it.key()).hasMatch() || before.value(it.key()) == it.value())
                continue;
            const QString path = dir + QLatin1Char('/') + it.key();
            // Taken once its size holds still and pdfinfo can read it through.
            if (path == seen && it.value().first == seenSize && it.value().first > 0 &&
                run(QStringLiteral("pdfinfo"), {path}).exitCode == 0)
                return path;
            seen = path;
            seenSize = it.value().first;
        }
        QTest::qWait(200);
    }
    return {};
}

// The number of the newest job the suite's own print server has, or 0.
int newestJob()
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < n; ++i)
        newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return newest;
}

struct PdfInfo {
    int pages = 0;
    QSizeF sizePt;
};
PdfInfo pdfInfo(const QString &path)
{
    PdfInfo info;
    const QString out = run(QStringLiteral("pdfinfo"), {path}).out;
    const auto pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption)
                          .match(out);
    if (size.hasMatch())
        info.sizePt = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

QImage renderPage(const QString &pdf, const QString &outPrefix)
{
    const Run r = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, outPrefix});
    if (r.exitCode != 0)
        return {};
    return QImage(outPrefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel of the page that is not white paper.
QRect inkBounds(const QImage &page)
{
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if ((row[x] & 0xffffff) == 0xffffff)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

struct Match {
    int wrong = 0;   // note pixels farther than the tolerance from the page
    int largest = 0; // the largest channel difference seen
    double mean = 0; // mean channel difference over all channels
};
// Compares each note pixel with the page at the middle of the block that stands for it in `ink`.
// The renderer may round the picture's box to one page pixel more than 2 x 2 blocks make, and
// blends that pixel's edge; the middles stay clear of it.
Match compare(const QImage &page, const QRect &ink, const QImage &note)
{
    Match m;
    qint64 sum = 0;
    const double sx = double(ink.width()) / note.width(), sy = double(ink.height()) / note.height();
    for (int y = 0; y < note.height(); ++y)
        for (int x = 0; x < note.width(); ++x) {
            const QRgb want = note.pixel(x, y);
            const QRgb got = page.pixel(ink.left() + int((x + 0.5) * sx), ink.top() + int((y + 0.5) * sy));
            const int d = channelDistance(want, got);
            m.largest = std::max(m.largest, d);
            m.wrong += d > kChannelTolerance;
            sum += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                   std::abs(qBlue(want) - qBlue(got));
        }
    m.mean = double(sum) / (3.0 * note.width() * note.height());
    return m;
}

struct Names {
    QString excuse, whoFrom, to, desk;
};

// A line of pdfinfo's report ("Title:", "Creator:", ...), without its label.
QString pdfField(const QString &path, const QString &field)
{
    const QString out = run(QStringLiteral("pdfinfo"), {path}).out;
    const auto m =
        QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption).match(out);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// How each picture in the file is encoded, as pdfimages lists it ("image" is kept losslessly,
// "jpeg" is not).
QStringList imageEncodings(const QString &path)
{
    QStringList enc;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).out.split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2))
        if (const QStringList cols = line.simplified().split(QLatin1Char(' ')); cols.size() > 8)
            enc << cols.at(8);
    return enc;
}

// How many pixels of two pages differ at all; pages of different sizes differ everywhere.
qint64 differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qint64(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
    }
    return n;
}

// A user at the keyboard and mouse of the program's modal windows (file dialog, message boxes):
// each step runs once the window it expects, by its class, has become the active modal window,
// in the order given, so that the program's own nested event loops carry the test along.
class User : public QObject {
public:
    using Step = std::function<void(QWidget *)>;
    User()
    {
        qApp->installEventFilter(this);
        // Stops the program waiting on a window the steps never reach.
        watchdog_.setSingleShot(true);
        watchdog_.setInterval(kFailureWatchdogMs);
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            lost_ = true;
            while (QWidget *w = QApplication::activeModalWidget())
                static_cast<QDialog *>(w)->reject();
        });
        watchdog_.start();
    }
    ~User() override { qApp->removeEventFilter(this); }

    void then(const char *windowClass, Step step) { steps_.push_back({windowClass, std::move(step)}); }
    bool finished() const { return steps_.empty() && !lost_; }
    QString left() const { return steps_.empty() ? QString() : QString::fromLatin1(steps_.front().windowClass); }

    // Keys typed where the focus is, as on a keyboard.
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate && o->isWidgetType())
            consider(static_cast<QWidget *>(o));
        return false;
    }

private:
    // Runs the next step on `w` if it is the window that step expects, once the event that
    // brought it up has been handled, as a user reacts to a window that has come up.
    void consider(QWidget *w)
    {
        if (pending_ || steps_.empty() || !w || w != QApplication::activeModalWidget() ||
            !w->inherits(steps_.front().windowClass))
            return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this, window = QPointer<QWidget>(w)] {
            pending_ = false;
            if (!window || steps_.empty())
                return;
            const Step step = std::move(steps_.front().step);
            steps_.pop_front();
            step(window);
                // A window that comes back to the front once another has closed over it (the
                // file dialog after its question) is not activated anew where no window
                // manager is at work: activated here as a window manager would, it comes
                // through the event filter like any other.
            QMetaObject::invokeMethod(this, [this] {
                QWidget *front = QApplication::activeModalWidget();
                if (front && !front->isActiveWindow())
                    front->activateWindow();
                else
                    consider(front);
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }

private:
    struct Expected {
        const char *windowClass;
        Step step;
    };
    std::deque<Expected> steps_;
    bool pending_ = false;
    bool lost_ = false;
    QTimer watchdog_;
};

// Whether the program's pointer is changed (the busy cursor) when the window is hidden.
// Also whether the window was painted while the busy pointer showed (the print under way).
class CursorAtHide : public QObject {
public:
    bool hidden = false;
    bool overridden = false;
    bool paintedWhileBusy = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide) {
            hidden = true;
            overridden = QGuiApplication::overrideCursor() != nullptr;
        } else if (e->type() == QEvent::Paint && QGuiApplication::overrideCursor()) {
            paintedWhileBusy = true;
        }
        return false;
    }
};

// The name the file dialog proposes, as it stands in its name field.
QString proposedName(QWidget *dialog)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
}

// Root passes over file permissions by its capability to override them; with that capability
// out of force (in this, the program's thread) a folder without write permission is read-only
// to root as well.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// A print server of our own on the loopback interface that misbehaves in one way, for one
// connection after another, until it is destroyed. Every wait in it is bounded.
class FakeServer {
public:
    enum class Mode {
        ClosesAtOnce,
        Garbage,
        MalformedIpp,
        Http500,
        NeverAnswers,
        Drips,
        Streams,
        EndlessHeader,
        DripsAnswer
    };

    explicit FakeServer(Mode mode) : mode_(mode)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = listener_ < 0 ? 0 : fake::listenOnRunPort(listener_, 8);
        if (!port_)
            return;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    bool listening() const { return port_ != 0; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    qint64 sent() const { return sent_; }

private:
    static constexpr int kConnectionMs = 20000; // the longest it keeps one connection

    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            clock_.start();
            handle(c);
            ::close(c);
        }
    }
    bool goOn() const { return !stop_ && clock_.elapsed() < kConnectionMs; }

    // The client's request, or as much of it as has come within a second.
    void readRequest(int c)
    {
        char buf[65536];
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0) [[maybe_unused]]
            const auto n = ::recv(c, buf, sizeof buf, MSG_DONTWAIT);
    }
    // False once the client has gone (or the time is up).
    bool put(int c, const QByteArray &bytes)
    {
        qsizetype at = 0;
        while (at < bytes.size() && goOn()) {
            pollfd p{c, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (p.revents & (POLLERR | POLLHUP))
                return false;
            const ssize_t n = ::send(c, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN)
                return false;
            if (n > 0) {
                at += n;
                sent_ += n;
            }
        }
        return at == bytes.size();
    }
    // Reads and drops what comes until the client closes the connection.
    void untilClosed(int c)
    {
        char buf[4096];
        while (goOn()) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && ::recv(c, buf, sizeof buf, MSG_DONTWAIT) == 0)
                return;
        }
    }
    static QByteArray ippHeader() { return QByteArray("\x02\x00\x00\x00\x00\x00\x00\x01\x01", 9); }

    void handle(int c)
    {
        switch (mode_) {
        case Mode::ClosesAtOnce:
            return;
        case Mode::Garbage:
            readRequest(c);
            put(c, QByteArray("\x16\x03\x01\x02 this is no answer at all\r\n\r\n"));
            return untilClosed(c);
        case Mode::MalformedIpp: {
            readRequest(c);
            // An attribute whose name runs past the end of the message.
            const QByteArray body = ippHeader() + QByteArray("\x47\x7f\xff"
                                                             "attributes-charset",
                                                             21);
            put(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
            return untilClosed(c);
        }
        case Mode::Http500:
            readRequest(c);
            put(c, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
            return untilClosed(c);
        case Mode::NeverAnswers:
            readRequest(c);
            return untilClosed(c);
        case Mode::Drips: {
            readRequest(c);
            const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Padding: ";
            for (qsizetype i = 0; goOn(); ++i) {
                if (!put(c, i < start.size() ? start.mid(i, 1) : QByteArray("a")))
                    return;
                QThread::msleep(50);
            }
            return;
        }
        case Mode::Streams: {
            readRequest(c);
            // A valid answer's beginning, then one attribute whose values never end.
            QByteArray block =
                "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 999999999999\r\n\r\n" +
                ippHeader() + QByteArray("\x41\x00\x08x-filler\x04\x00", 14) + QByteArray(1024, 'a');
            if (!put(c, block))
                return;
            const QByteArray value = QByteArray("\x41\x00\x00\x04\x00", 5) + QByteArray(1024, 'a');
            block.clear();
            while (block.size() < 65536)
                block += value;
            while (put(c, block)) {
            }
            return;
        }
        case Mode::DripsAnswer: {
            readRequest(c);
            if (!put(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100000\r\n\r\n"))
                return;
            const QByteArray answer =
                ippHeader() + QByteArray("\x41\x00\x08x-filler\x7f\x00", 14) + QByteArray(32512, 'a');
            for (qsizetype i = 0; i < answer.size() && put(c, answer.mid(i, 1)); ++i)
                QThread::msleep(50);
            return;
        }
        case Mode::EndlessHeader: {
            readRequest(c);
            if (!put(c, "HTTP/1.1 200 OK\r\n"))
                return;
            QByteArray lines;
            while (lines.size() < 65536)
                lines += "Server: fake\r\n";
            while (put(c, lines)) {
            }
            return;
        }
        }
    }

    const Mode mode_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    QElapsedTimer clock_;
    std::thread thread_;
};

// The process's resident memory now and at its peak since resetPeak(), in KiB.
struct Memory {
    qint64 now = 0, peak = 0;
};
Memory memory()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            m.now = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("VmHWM:"))
            m.peak = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return m;
}
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// How many jobs the server has ever taken for `queue`, done or not.
int jobsOf(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

// The steps of Hi as the windows see them: shown and hidden, where Main was when shown, and the
// balloon's caption.
class HiSteps : public QObject {
public:
    QStringList steps;
    HiSteps(fib::Program &p) : p_(p)
    {
        p.note().installEventFilter(this);
        p.main().installEventFilter(this);
        connect(p.main().Label1, &platform::Label::captionChanged, this,
                [this](const QString &c) { steps << QStringLiteral("Label1 := ") + c; });
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const QString name = o == &p_.note() ? QStringLiteral("excuseme") : QStringLiteral("Main");
        if (e->type() == QEvent::Hide)
            steps << name + QStringLiteral(" hide");
        else if (e->type() == QEvent::Show)
            steps << name + (o == &p_.main() && centred(&p_.main()) ? QStringLiteral(" show, centred")
                                                                    : QStringLiteral(" show"));
        return false;
    }

private:
    fib::Program &p_;
};

} // namespace

class tst_print : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void printsTheNote_data();
    void printsTheNote();
    void reportsWhyNothingWasPrinted_data();
    void reportsWhyNothingWasPrinted();
    void oneHiOnePage();
    void staysFlat_data();
    void staysFlat();
    void printsToAServerThatClosesEachTime();
    void refusesAQueueNameTooLong();
    void savesThePagePrinted_data();
    void savesThePagePrinted();
    void keepsWhatIsThere_data();
    void keepsWhatIsThere();
    void savesThroughALink_data();
    void savesThroughALink();
    void startsAtHomeWithoutHOME_data();
    void startsAtHomeWithoutHOME();
    void commandLineMakesTheSamePage_data();
    void commandLineMakesTheSamePage();

private:
    // A started program showing a note made from `n`; returns the note window's client as shown.
    QImage showNote(fib::Program &p, const Names &n);
    // From Main, through Print Excuse and Yes, a note made from `n`.
    QImage makeNote(fib::Program &p, const Names &n);
    // Prints the note with Hi and returns the page that arrived, moved to `tag`.pdf.
    QString printAndFetch(fib::Program &p, const QString &tag);
    void checkBackAtMain(fib::Program &p);
    QString pdfDir_;
    QString server_;
    QString work_;
};

void tst_print::initTestCase()
{
    server_ = env("FIB_CUPS_SERVER");
    pdfDir_ = env("FIB_PDF_DIR");
    if (server_.isEmpty() || pdfDir_.isEmpty())
        QSKIP("needs the private print server of harness.py");
    work_ = env("FIB_CUPS_DIR") + QStringLiteral("/pages");
    QVERIFY(QDir().mkpath(work_));
    QVERIFY(QDir().mkpath(pdfDir_));
    platform::setupApplication(*qApp);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program names itself at its start (a page's creator says so).
    QApplication::setApplicationName(QStringLiteral("Fibwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.23"));
}

void tst_print::cleanup()
{
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    useServer(server_);
    QVERIFY(admin(QStringLiteral("cupsaccept"), {QStringLiteral("NotePDF")}));
    QVERIFY(admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("NotePDF")}));
}

QImage tst_print::showNote(fib::Program &p, const Names &n)
{
    p.start();
    if (!QTest::qWaitForWindowExposed(&p.main()))
        return {};
    // Moved off the centre, so that coming back centred shows.
    p.main().move(17, 23);
    return makeNote(p, n);
}

QImage tst_print::makeNote(fib::Program &p, const Names &n)
{
    p.main().Label1->setCaption(n.excuse);
    fib::Main_handlers::DBPush4_Click(p);
    fib::frmExcuseInfo &d = p.excuseInfo();
    d.txtWhoFrom->setText(n.whoFrom);
    d.txtTo->setText(n.to);
    d.txtDesk->setText(n.desk);
    fib::frmExcuseInfo_handlers::DBPush1_Click(p);
    if (!QTest::qWaitForWindowExposed(&p.note()))
        return {};
    return p.note().renderClient().convertToFormat(QImage::Format_RGB32);
}

void tst_print::checkBackAtMain(fib::Program &p)
{
    QVERIFY(!p.note().isVisible());
    QVERIFY(p.main().isVisible());
    QVERIFY2(centred(&p.main()), qPrintable(QStringLiteral("Main at %1,%2 %3x%4")
                                                .arg(p.main().frameGeometry().x())
                                                .arg(p.main().frameGeometry().y())
                                                .arg(p.main().frameGeometry().width())
                                                .arg(p.main().frameGeometry().height())));
    QCOMPARE(p.main().Label1->caption(), fib::kPromptText);
}

void tst_print::printsTheNote_data()
{
    QTest::addColumn<QString>("serverDefault");
    QTest::addColumn<QString>("lpdest");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QSizeF>("pagePt");
    QTest::addColumn<QString>("excuse");
    QTest::addColumn<QString>("to");

    const QSizeF a4(595, 842), letter(612, 792);
    QTest::newRow("A4 queue, the server's default")
        << "NotePDF" << "" << "NotePDF" << a4 << "My dog ate my homework, then he ate the dog next door."
        << "Mr. Smith";
    QTest::newRow("Letter queue, the server's default")
        << "NoteLetter" << "" << "NoteLetter" << letter << "Go Ahead, Make An Excuse!!" << "";
    QTest::newRow("Letter queue named by LPDEST")
        << "NotePDF" << "NoteLetter" << "NoteLetter" << letter
        << "I was abducted by aliens who wanted to know how to make a proper cup of tea, and it took all night."
        << "   ";
    // The user's own default, and its paper, in their lpoptions file.
    QTest::newRow("Letter paper on the A4 queue, by the user's lpoptions")
        << "NoteLetter" << "lpoptions:Default NotePDF media=Letter" << "NotePDF" << letter << "Excuse me."
        << "Mr. Smith";
}

void tst_print::printsTheNote()
{
    QFETCH(QString, serverDefault);
    QFETCH(QString, lpdest);
    QFETCH(QString, queue);
    QFETCH(QSizeF, pagePt);
    QFETCH(QString, excuse);
    QFETCH(QString, to);

    QVERIFY(admin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), serverDefault}));
    const QString lpoptions = QDir::homePath() + QStringLiteral("/.cups/lpoptions");
    auto removeLpoptions = qScopeGuard([&] { QFile::remove(lpoptions); });
    if (lpdest.startsWith(QLatin1String("lpoptions:"))) {
        QVERIFY(QDir().mkpath(QFileInfo(lpoptions).path()));
        QFile f(lpoptions);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lpdest.mid(10).toUtf8() + '\n');
    } else if (!lpdest.isEmpty()) {
        qputenv("LPDEST", lpdest.toLocal8Bit());
    }

    fib::Program p;
    const QImage note = showNote(p, {excuse, QStringLiteral("Bobby Tables"), to, QStringLiteral("jane doe")});
    QCOMPARE(note.size(), QSize(kNoteWidth, kNoteHeight));
    // The page is the note at one pixel a layout pixel, whatever the screen's scale; on a screen
    // of ratio 1 that is the window exactly as shown.
    const QImage shown = p.note().grabClient();
    QCOMPARE(shown.deviceIndependentSize(), QSizeF(kNoteWidth, kNoteHeight));
    if (qFuzzyCompare(shown.devicePixelRatio(), 1.0))
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), note);
    const Listing before = listing(pdfDir_);

    fib::excuseme_handlers::DBPush1_Click(p);

    QVERIFY(p.note().lastPrint().has_value());
    const platform::PrintResult out = *p.note().lastPrint();
    QVERIFY2(out.ok(), qPrintable(out.problem));
    QVERIFY(out.jobId > 0);
    QCOMPARE(out.destination, queue);
    checkBackAtMain(p);
    QVERIFY(!p.main().findChild<QMessageBox *>(QStringLiteral("printProblem")));

    const QString pdf = waitForPage(pdfDir_, before, out.jobId);
    QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no page of job %1 in %2 within %3 s")
                                            .arg(out.jobId)
                                            .arg(pdfDir_)
                                            .arg(kPageWatchdogMs / 1000)));
    const PdfInfo info = pdfInfo(pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY2(std::abs(info.sizePt.width() - pagePt.width()) <= 1 &&
                 std::abs(info.sizePt.height() - pagePt.height()) <= 1,
             qPrintable(QStringLiteral("page %1 x %2 pt").arg(info.sizePt.width()).arg(info.sizePt.height())));

    const QString tag = QStringLiteral("%1/job%2-%3").arg(work_).arg(out.jobId).arg(queue);
    note.save(tag + QStringLiteral("-window.png"));
    // The page moves into the suite's own folder, which the harness keeps when something fails.
    QVERIFY(QFile::copy(pdf, tag + QStringLiteral(".pdf")));
    QFile::remove(pdf);
    const QImage page = renderPage(tag + QStringLiteral(".pdf"), tag + QStringLiteral("-page"));
    QVERIFY(!page.isNull());

    // The note's own edges are never blank (the ruled lines run across it, the margin down it),
    // so its ink shows where it lies and at what scale.
    const QRect ink = inkBounds(page);
    QVERIFY2(!ink.isNull(), "the page is blank");
    QVERIFY2(ink.left() > 0 && ink.top() > 0 && ink.right() < page.width() - 1 && ink.bottom() < page.height() - 1,
             "the note runs off the page");
    QVERIFY2(ink.width() >= kNoteWidth * kScale - 1 && ink.height() >= kNoteHeight * kScale - 1,
             qPrintable(QStringLiteral("only %1 x %2 page pixels of the note").arg(ink.width()).arg(ink.height())));

    const Match m = compare(page, ink, note);
    qInfo("job %d on %s: page %gx%g pt, note at %d,%d size %dx%d px of %dx%d at %d dpi (%.4f page px a note px); "
          "compared %d pixels: %d wrong, largest channel difference %d, mean %.3f",
          out.jobId, qPrintable(queue), info.sizePt.width(), info.sizePt.height(), ink.x(), ink.y(), ink.width(),
          ink.height(), page.width(), page.height(), kDpi, double(ink.width()) / kNoteWidth, kNoteWidth * kNoteHeight,
          m.wrong, m.largest, m.mean);
    QVERIFY2(m.wrong <= kWrongPixelsAllowed,
             qPrintable(QStringLiteral("%1 note pixels differ on the page").arg(m.wrong)));

    // The job as the server keeps it.
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    auto freeJobs = qScopeGuard([&] { cupsFreeJobs(n, jobs); });
    const cups_job_t *job =
        std::find_if(jobs, jobs + std::max(n, 0), [&](const cups_job_t &j) { return j.id == out.jobId; });
    QVERIFY2(job != jobs + std::max(n, 0), cupsLastErrorString());
    QCOMPARE(QString::fromUtf8(job->title), fib::kNoteJobTitle);
    QCOMPARE(job->state, IPP_JSTATE_COMPLETED);

    // Each note pixel a 1/64 inch square, as the page is laid out.
    QVERIFY2(std::abs(ink.width() - kNoteWidth * kScale) <= 1 && std::abs(ink.height() - kNoteHeight * kScale) <= 1,
             qPrintable(QStringLiteral("the note is %1 x %2 page pixels, not %3 x %4")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(kNoteWidth * kScale)
                            .arg(kNoteHeight * kScale)));
    // One inch below the top of the page, the same distance from either side.
    const int leftMargin = ink.left(), rightMargin = page.width() - 1 - ink.right();
    QVERIFY2(std::abs(ink.top() - kDpi) <= 1 && std::abs(leftMargin - rightMargin) <= 2,
             qPrintable(QStringLiteral(
                            "the note starts %1 page pixels from the top, not %2; %3 from the left, %4 from the right")
                            .arg(ink.top())
                            .arg(kDpi)
                            .arg(leftMargin)
                            .arg(rightMargin)));
}

void tst_print::reportsWhyNothingWasPrinted_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");
    QTest::newRow("no default printer") << "empty server" << "No default printer is set up\\.$";
    QTest::newRow("server down") << "stale socket" << "could not be reached";
    QTest::newRow("server silent") << "silent socket" << "did not answer in time";
    QTest::newRow("job refused") << "reject" << "NotePDF refused the page: .*not accepting jobs";
    QTest::newRow("LPDEST names no such queue")
        << "LPDEST=NoSuchQueue" << "\u201cNoSuchQueue\u201d named by LPDEST does not exist";
    QTest::newRow("PRINTER names no such queue")
        << "PRINTER=Gone" << "\u201cGone\u201d named by PRINTER does not exist";
    QTest::newRow("LPDEST empty") << "LPDEST=" << "LPDEST is set, but names no printer";
    // Servers that misbehave, on the loopback interface.
    QTest::newRow("server closes at once") << "fake 0" << "closed the connection without answering";
    QTest::newRow("server sends garbage") << "fake 1" << "could not be understood";
    QTest::newRow("malformed IPP answer") << "fake 2" << "could not be understood";
    QTest::newRow("HTTP 500") << "fake 3" << "answered with an error \\(HTTP 500\\)";
    QTest::newRow("server never answers") << "fake 4" << "did not answer in time";
    QTest::newRow("server drips its header") << "fake 5" << "did not answer in time";
    QTest::newRow("server streams without end") << "fake 6" << "far more than a print needs|did not answer in time";
    QTest::newRow("header without end") << "fake 7" << "did not answer in time|far more than a print needs";
    QTest::newRow("server drips its answer") << "fake 8" << "did not answer in time";
    // Servers that speak IPP and misbehave, and settings that would hold or crash libcups: each
    // is the print helper's alone to meet.
    QTest::newRow("collections 8,000 deep")
        << "ipp nested" << "\\(127\\.0\\.0\\.1:\\d+\\) gave an answer that could not be understood";
    QTest::newRow("a job without its number") << "ipp no-job-id" << "Fake took the job without giving it a number";
    QTest::newRow("moved for good") << "ipp 301"
                                    << "sent the request on to another address \\(HTTP 301\\), ipp://elsewhere/";
    QTest::newRow("moved for now") << "ipp 307" << "sent the request on to another address \\(HTTP 307\\)";
    QTest::newRow("encryption asked for") << "ipp 426" << "asks for an encrypted connection \\(HTTP 426\\)";
    QTest::newRow("a refusal at great length") << "ipp long-refusal" << "Fake refused the page: x{200}\u2026\\.$";
    QTest::newRow("the page not taken") << "ipp holds" << "did not take the page in time \\(within 5 seconds\\)";
    QTest::newRow("encryption required, a server that never answers")
        << "ipp silent encrypted" << "could not be reached in time \\(within 5 seconds\\)";
    QTest::newRow("client.conf a FIFO") << "client.conf fifo"
                                        << "settings could not be read in time \\(within 5 seconds\\)";
    QTest::newRow("client.conf /dev/zero")
        << "client.conf zero" << "settings could not be read in time \\(within 5 seconds\\)";
    QTest::newRow("a port no server has")
        << "CUPS_SERVER=127.0.0.1:99999" << "\\(127\\.0\\.0\\.1:99999\\) could not be reached\\.";
    QTest::newRow("libcups that cannot be loaded")
        << "broken libcups" << "print helper could not work: .*libcups\\.so\\.2";
    QTest::newRow("a refusal that reads as markup") << "ipp markup" << "Fake refused the page: <b>out</b> of paper\\.$";
}

void tst_print::reportsWhyNothingWasPrinted()
{
    QFETCH(QString, how);
    QFETCH(QString, why);

    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());

    // A socket file in place with nobody behind it: stale, or listening but never answering.
    int fd = -1;
    std::thread silent;
    // The pointer's shape while the program waits for an answer: -1 while no request came, -2
    // for the normal pointer.
    std::atomic<int> shapeWhileWaiting{-1};
    auto closeSocket = qScopeGuard([&] {
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR); // lets a pending accept() return
        if (silent.joinable())
            silent.join();
        if (fd >= 0)
            ::close(fd);
    });
    std::optional<FakeServer> fake;
    std::optional<fake::Server> ipp;
    // Settings the print helper meets, for Hi alone: the suite's own commands go on without them.
    QList<QPair<QByteArray, QByteArray>> forHi;
    if (how.startsWith(QLatin1String("ipp "))) {
        const QString kind = how.section(QLatin1Char(' '), 1, 1);
        fake::Options o;
        o.nestedCollections = kind == QLatin1String("nested") ? 8000 : 0;
        o.jobWithoutId = kind == QLatin1String("no-job-id");
        o.httpStatus = kind.toInt() ? kind.toInt() : 200;
        o.location = o.httpStatus == 301 ? QByteArray("ipp://elsewhere/printers/Fake") : QByteArray();
        o.refusal = kind == QLatin1String("long-refusal") ? QByteArray(30000, 'x')
                    : kind == QLatin1String("markup")     ? QByteArray("<b>out</b> of paper")
                                                          : QByteArray();
        o.holdsTheDocument = kind == QLatin1String("holds");
        o.neverAnswers = kind == QLatin1String("silent");
        ipp.emplace(o);
        QVERIFY(ipp->listening());
        useServer(ipp->address());
        if (o.nestedCollections > 0)
            forHi << fake::sanitizerLogsForADeath(QFile::encodeName(work_));
        if (how.endsWith(QLatin1String(" encrypted")))
            forHi << qMakePair(QByteArray("CUPS_ENCRYPTION"), QByteArray("Required"));
    } else if (how.startsWith(QLatin1String("client.conf "))) {
        const QString home = QStringLiteral("%1/home-%2").arg(work_, how.section(QLatin1Char(' '), 1));
        QDir(home).removeRecursively();
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.cups")));
        const QByteArray conf = QFile::encodeName(home + QStringLiteral("/.cups/client.conf"));
        if (how.endsWith(QLatin1String("fifo")))
            QVERIFY(::mkfifo(conf.constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QFile::decodeName(conf)));
        forHi << qMakePair(QByteArray("HOME"), QFile::encodeName(home));
    } else if (how == QLatin1String("broken libcups")) {
        const QString lib = work_ + QStringLiteral("/broken-lib");
        QVERIFY(QDir().mkpath(lib));
        QFile so(lib + QStringLiteral("/libcups.so.2"));
        QVERIFY(so.open(QIODevice::WriteOnly));
        so.write("no library at all");
        forHi << qMakePair(QByteArray("LD_LIBRARY_PATH"), QFile::encodeName(lib));
    } else if (how.startsWith(QLatin1String("fake "))) {
        fake.emplace(FakeServer::Mode(how.mid(5).toInt()));
        QVERIFY(fake->listening());
        useServer(fake->address());
    } else if (how.contains(QLatin1Char('='))) {
        qputenv(how.section(QLatin1Char('='), 0, 0).toLatin1().constData(),
                how.section(QLatin1Char('='), 1).toLocal8Bit());
    } else if (how == QLatin1String("empty server")) {
        useServer(env("FIB_CUPS_EMPTY_SERVER"));
    } else if (how == QLatin1String("reject")) {
        QVERIFY(admin(QStringLiteral("cupsreject"),
                      {QStringLiteral("-r"), QStringLiteral("out of paper"), QStringLiteral("NotePDF")}));
    } else {
        const QByteArray path =
            QFile::encodeName(QStringLiteral("%1/%2.sock").arg(work_, how.section(QLatin1Char(' '), 0, 0)));
        ::unlink(path.constData());
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof addr.sun_path);
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        if (how == QLatin1String("silent socket")) {
            QVERIFY(::listen(fd, 8) == 0);
            // Takes the connection, reads the request and never answers.
            silent = std::thread([listener = fd, &shapeWhileWaiting] {
                const int c = ::accept(listener, nullptr, nullptr);
                if (c < 0)
                    return;
                char buf[4096];
                if (::read(c, buf, sizeof buf) > 0) {
                    // The program's thread is held in its wait for the answer now, so what its
                    // pointer shows stays put while it is read from here.
                    const QCursor *cursor = QGuiApplication::overrideCursor();
                    shapeWhileWaiting = cursor ? int(cursor->shape()) : -2;
                }
                while (::read(c, buf, sizeof buf) > 0) {
                }
                ::close(c);
            });
        } else {
            ::close(fd);
            fd = -1;
        }
        useServer(QString::fromLocal8Bit(path));
    }

    CursorAtHide atHide;
    p.note().installEventFilter(&atHide);
    // Something to repaint a second into the wait, as when another window uncovers the note.
    QTimer::singleShot(1000, &p.note(), [&p] { p.note().update(); });
    resetPeak();
    const Memory before = memory();
    QList<QPair<QByteArray, std::optional<QByteArray>>> before_;
    for (const auto &[name, value] : forHi) {
        before_ << qMakePair(name, qEnvironmentVariableIsSet(name.constData())
                                       ? std::optional(qgetenv(name.constData()))
                                       : std::nullopt);
        qputenv(name.constData(), value);
    }
    QElapsedTimer t;
    t.start();
    fib::excuseme_handlers::DBPush1_Click(p);
    const qint64 took = t.elapsed();
    for (const auto &[name, value] : before_)
        value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    const Memory after = memory();
    const qint64 growthKiB = after.peak - before.now;
    const QString said = p.note().lastPrint() ? p.note().lastPrint()->problem : QString();
    qInfo("%s | %lld ms | peak RSS %lld KiB (+%lld KiB) | %s%s", QTest::currentDataTag(), took, after.peak, growthKiB,
          qPrintable(said), fake ? qPrintable(QStringLiteral(" | the server sent %1 bytes").arg(fake->sent())) : "");
    // Hi against any server gives its message within the deadline and a little.
    QVERIFY2(took < kSilentServerBoundMs, qPrintable(QStringLiteral("Hi took %1 ms").arg(took)));
    // What a server sends costs a print a few MiB at most (a stream read on would cost 30 MB a second).
    QVERIFY2(kFreedMemoryStays || growthKiB < kMemoryBoundKiB,
             qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(growthKiB)));
    QVERIFY(atHide.hidden);
    // A wait of seconds does not freeze the window.
    if (took > 2000)
        QVERIFY2(atHide.paintedWhileBusy, "the note was not repainted while the print waited");
    QVERIFY2(!atHide.overridden, "the busy pointer still showed when the note was hidden");
    QVERIFY(!QGuiApplication::overrideCursor());
    if (how == QLatin1String("silent socket"))
        QCOMPARE(shapeWhileWaiting.load(), int(Qt::WaitCursor));
    // A job made whose page did not go is not left on the server.
    if (how == QLatin1String("ipp holds"))
        QCOMPARE(ipp->operations(),
                 (QList<quint16>{fake::kGetDefault, fake::kCreateJob, fake::kSendDocument, fake::kCancelJob}));

    QVERIFY(p.note().lastPrint().has_value());
    QVERIFY(!p.note().lastPrint()->ok());
    QCOMPARE(p.note().lastPrint()->jobId, 0);
    checkBackAtMain(p);
    // Whatever brought the print down, the names typed are still there to print again.
    QCOMPARE(p.excuseInfo().txtWhoFrom->text(), QStringLiteral("Bobby"));
    QCOMPARE(p.excuseInfo().txtDesk->text(), QStringLiteral("jane doe"));

    // Watched through a QPointer: the box deletes itself once closed, at once on some Qt versions.
    const QPointer<QMessageBox> box = p.main().findChild<QMessageBox *>(QStringLiteral("printProblem"));
    QVERIFY2(box, "no message on the main window");
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Fibwright 1.23"));
    const QString text = wordsOf(box);
    qInfo("%s", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    QVERIFY2(text.contains(QStringLiteral("The note was not printed.")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(why, QRegularExpression::CaseInsensitiveOption)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("..")), qPrintable(text));
    // Words of the system that belong to nothing that happened here.
    for (const char *stray : {"Success", "No such file", "Unknown error"})
        QVERIFY2(!text.contains(QLatin1String(stray)), qPrintable(text));
    const QList<QAbstractButton *> buttons = box->buttons();
    QVERIFY2(std::any_of(buttons.cbegin(), buttons.cend(),
                         [](QAbstractButton *b) { return b->text() == QStringLiteral("Save as PDF\u2026"); }),
             "the message offers no Save as PDF");
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    box->close();
}

// One Hi is one page: the clicks of a double click that come while the page is on its way, and
// those a window system holds back until the note is hidden, print nothing more.
void tst_print::oneHiOnePage()
{
    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());
    const int jobsBefore = jobsOf(QStringLiteral("NotePDF"));
    QVERIFY(jobsBefore >= 0);
    const Listing pagesBefore = listing(pdfDir_);
    HiSteps r(p);
    bool whilePrinting = false;
    // Runs in the wait for the print server, where the program handles no input of its own: the
    // clicks arrive as a button gets them.
    QTimer::singleShot(0, &p, [&] {
        whilePrinting = QGuiApplication::overrideCursor() != nullptr;
        r.steps << (p.note().isVisible() ? QStringLiteral("printing, the note shown")
                                         : QStringLiteral("printing, the note hidden"));
        QTest::mouseDClick(p.note().DBPush1, Qt::LeftButton);
        p.note().DBPush1->click();
    });
    QTest::mouseClick(p.note().DBPush1, Qt::LeftButton);
    QVERIFY2(whilePrinting, "the second click did not come while the page was on its way");
    // Clicks held back until the note was hidden, delivered to its button now.
    p.note().DBPush1->click();
    p.note().DBPush1->click();
    QTest::qWait(100);

    QVERIFY(p.note().lastPrint().has_value());
    const platform::PrintResult out = *p.note().lastPrint();
    QVERIFY2(out.ok(), qPrintable(out.problem));
    QCOMPARE(r.steps, (QStringList{"printing, the note shown", "excuseme hide", "Label1 := Go Ahead, Make An Excuse!",
                                   "Main show, centred"}));
    const int jobs = jobsOf(QStringLiteral("NotePDF")) - jobsBefore;
    qInfo("a double click and two late clicks on Hi: %d job(s) at the print server", jobs);
    QCOMPARE(jobs, 1);
    const QString page = waitForPage(pdfDir_, pagesBefore, out.jobId);
    QVERIFY(!page.isEmpty());
    QFile::remove(page);
}

void tst_print::staysFlat_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("prints");
    QTest::newRow("200 failures, each with its message") << "none" << 200;
    QTest::newRow("100 prints") << "ipp" << 100;
}

// What the program holds after many prints, with their messages shown and closed, is what it held
// after the first few: descriptors, threads, and its memory within 2 MB.
void tst_print::staysFlat()
{
    QFETCH(QString, server);
    QFETCH(int, prints);
    std::optional<fake::Server> ipp;
    if (server == QLatin1String("ipp")) {
        ipp.emplace(fake::Options{});
        QVERIFY(ipp->listening());
        useServer(ipp->address());
    } else {
        useServer(work_ + QStringLiteral("/nobody-here.sock"));
    }
    const Names n{QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"), QStringLiteral("Mr. Smith"),
                  QStringLiteral("jane doe")};
    fib::Program p;
    QVERIFY(!showNote(p, n).isNull());
    // What the process holds: its descriptors (what each is) and its threads (by name).
    struct Held {
        QStringList fds, threads;
        qint64 rssKiB = 0;
        // What malloc has handed out and not had back. Unlike RSS it is not swayed by the freed
        // memory malloc keeps, so a few KiB that each print leaves behind show within a few hundred.
        qint64 heapKiB = 0;
    };
    const auto held = [] {
        // Qt's pool of worker threads (a large picture is converted on several) starts and ends
        // its threads as it needs them: emptied first, it holds none.
        QThreadPool::globalInstance()->waitForDone();
        Held h;
        for (const QFileInfo &fd :
             QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries))
            h.fds << fd.symLinkTarget();
        for (const QString &task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::Dirs)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            h.threads << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : task);
        }
        h.fds.sort();
        h.threads.sort();
        h.rssKiB = memory().now;
        const struct mallinfo2 heap = mallinfo2();
        h.heapKiB = qint64((heap.uordblks + heap.hblkhd) / 1024);
        return h;
    };
    Held first, afterOne;
    constexpr int kSettled = 5; // the first prints fill Qt's caches: fonts, the message's pictures
    for (int i = 1; i <= prints; ++i) {
        fib::excuseme_handlers::DBPush1_Click(p);
        QVERIFY(p.note().lastPrint());
        QCOMPARE(p.note().lastPrint()->ok(), bool(ipp));
        if (const QPointer<QMessageBox> box = p.main().findChild<QMessageBox *>(QStringLiteral("printProblem"))) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(!box, "the message was kept once closed");
        }
        if (i == 1 || i == kSettled) {
            QTRY_COMPARE(ipp ? ipp->open() : 0, 0);
            (i == 1 ? afterOne : first) = held();
        }
        QVERIFY(!makeNote(p, n).isNull());
    }
    // The suite's own server closes its side of the last connection once the helper has gone.
    QTRY_COMPARE(ipp ? ipp->open() : 0, 0);
    const Held last = held();
    qInfo(
        "%s: after 1: %lld fds, %lld threads, RSS %lld KiB; after %d: %lld fds, %lld threads, RSS %lld KiB, heap %lld "
        "KiB; after %d: %lld fds, %lld threads, RSS %lld KiB, heap %lld KiB",
        QTest::currentDataTag(), qint64(afterOne.fds.size()), qint64(afterOne.threads.size()), afterOne.rssKiB,
        kSettled, qint64(first.fds.size()), qint64(first.threads.size()), first.rssKiB, first.heapKiB, prints,
        qint64(last.fds.size()), qint64(last.threads.size()), last.rssKiB, last.heapKiB);
    QVERIFY2(last.fds == first.fds,
             qPrintable(QStringLiteral("descriptors %1, then %2")
                            .arg(first.fds.join(QLatin1Char(' ')), last.fds.join(QLatin1Char(' ')))));
    QVERIFY2(last.threads == first.threads,
             qPrintable(QStringLiteral("threads %1, then %2")
                            .arg(first.threads.join(QLatin1Char(' ')), last.threads.join(QLatin1Char(' ')))));
    // AddressSanitizer's allocator is not malloc's: there malloc's figures say nothing.
    QVERIFY2(kFreedMemoryStays || last.heapKiB - first.heapKiB < 512,
             qPrintable(QStringLiteral("the heap grew by %1 KiB").arg(last.heapKiB - first.heapKiB)));
    QVERIFY2(kFreedMemoryStays || last.rssKiB - afterOne.rssKiB < 2048,
             qPrintable(QStringLiteral("RSS grew by %1 KiB").arg(last.rssKiB - afterOne.rssKiB)));
}

// A server that closes its connection after each answer, as HTTP lets it, is printed to.
void tst_print::printsToAServerThatClosesEachTime()
{
    fake::Server ipp({.closeAfterAnswer = true});
    QVERIFY(ipp.listening());
    useServer(ipp.address());
    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());
    fib::excuseme_handlers::DBPush1_Click(p);
    QVERIFY(p.note().lastPrint());
    QVERIFY2(p.note().lastPrint()->ok(), qPrintable(p.note().lastPrint()->problem));
    QCOMPARE(ipp.operations(), (QList<quint16>{fake::kGetDefault, fake::kCreateJob, fake::kSendDocument}));
    QCOMPARE(ipp.connections(), 3);
    QVERIFY(ipp.document().startsWith("%PDF-"));
}

// A queue name whose address does not fit is refused, naming what gave it; no job goes to any
// queue of the server, the default least of all.
void tst_print::refusesAQueueNameTooLong()
{
    const int before = jobsOf(QStringLiteral("NotePDF")) + jobsOf(QStringLiteral("NoteLetter"));
    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());
    for (const QByteArray &name : {QByteArray(1100, 'q'), QString(200, QChar(0xe9)).toUtf8()}) {
        qputenv("LPDEST", name);
        fib::excuseme_handlers::DBPush1_Click(p);
        QVERIFY(p.note().lastPrint());
        QCOMPARE(p.note().lastPrint()->problem,
                 QStringLiteral("The printer name given by LPDEST is too long to be a printer's name."));
        const QPointer<QMessageBox> box = p.main().findChild<QMessageBox *>(QStringLiteral("printProblem"));
        QVERIFY(box);
        box->close();
        QVERIFY(!makeNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                              QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                     .isNull());
    }
    QCOMPARE(jobsOf(QStringLiteral("NotePDF")) + jobsOf(QStringLiteral("NoteLetter")), before);
}

QString tst_print::printAndFetch(fib::Program &p, const QString &tag)
{
    const Listing before = listing(pdfDir_);
    fib::excuseme_handlers::DBPush1_Click(p);
    const std::optional<platform::PrintResult> &out = p.note().lastPrint();
    if (!out || !out->ok()) {
        qWarning("not printed: %s", out ? qPrintable(out->problem) : "no print");
        return {};
    }
    const QString pdf = waitForPage(pdfDir_, before, out->jobId);
    if (pdf.isEmpty() || !QFile::copy(pdf, tag + QStringLiteral(".pdf")))
        return {};
    QFile::remove(pdf);
    return tag + QStringLiteral(".pdf");
}

// What a screen reader's user last heard on `window`, once it is active again (where a saved
// note went: nothing on screen says so).
static QString saidOn(QWidget &window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return QStringLiteral("(the window is not active)");
    QCoreApplication::processEvents();
    auto *voice = window.findChild<QWidget *>(QStringLiteral("platform_announcer"));
    return voice && voice->isVisible() ? voice->accessibleName() : QString();
}

void tst_print::savesThePagePrinted_data()
{
    QTest::addColumn<bool>("fromTheMessage");
    QTest::addColumn<bool>("documentsFolder");
    QTest::newRow("no default printer: Save as PDF on the message") << true << true;
    QTest::newRow("a printer at hand: Ctrl+S on the note") << false << false;
}

// The saved file is the page Hi prints, on the system's paper: rendered alike, the two pages are
// the same pixel for pixel.
void tst_print::savesThePagePrinted()
{
    QFETCH(bool, fromTheMessage);
    QFETCH(bool, documentsFolder);

    qputenv("PAPERSIZE", "a4"); // the queue NotePDF prints on A4
    auto unsetPaper = qScopeGuard([] { qunsetenv("PAPERSIZE"); });
    const QString home = QDir::homePath();
    const QString documents = home + QStringLiteral("/Documents");
    QDir(documents).removeRecursively();
    if (documentsFolder)
        QVERIFY(QDir().mkpath(documents));
    const QString startFolder = documentsFolder ? documents : home;
    const QString tag = QStringLiteral("%1/saved-%2").arg(work_).arg(QTest::currentDataTag()[0] == 'n' ? 1 : 2);
    const QString target = tag + QStringLiteral(".pdf");
    QFile::remove(target);

    const Names n{QStringLiteral("My hamster filed a complaint about the noise, so I stayed home to mediate."),
                  QStringLiteral("Bobby Tables"), QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")};
    fib::Program p;
    const QImage note = showNote(p, n);
    QCOMPARE(note.size(), QSize(kNoteWidth, kNoteHeight));

    QString dialogFolder, dialogName;
    User user;
    user.then("QFileDialog", [&](QWidget *dialog) {
        dialogFolder = static_cast<QFileDialog *>(dialog)->directory().absolutePath();
        dialogName = proposedName(dialog);
        User::press(Qt::Key_A, Qt::ControlModifier);
        User::type(target);
        User::press(Qt::Key_Return);
    });

    QString printed;
    if (fromTheMessage) {
        useServer(env("FIB_CUPS_EMPTY_SERVER"));
        fib::excuseme_handlers::DBPush1_Click(p);
        checkBackAtMain(p);
        const QPointer<QMessageBox> box = p.main().findChild<QMessageBox *>(QStringLiteral("printProblem"));
        QVERIFY2(box && box->isVisible(), "no message on the main window");
        QVERIFY2(wordsOf(box).contains(QStringLiteral("No default printer")), qPrintable(wordsOf(box)));
        QPushButton *save = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QStringLiteral("Save as PDF\u2026"))
                save = qobject_cast<QPushButton *>(b);
        QVERIFY2(save, "no Save as PDF button on the message");
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
        QVERIFY(!box || !box->isVisible());
        QCOMPARE(saidOn(p.main()), QStringLiteral("The note was saved as %1.").arg(target));
        // The same note printed, in the same run, once a printer is there.
        useServer(server_);
        QCOMPARE(makeNote(p, n), note);
        printed = printAndFetch(p, tag + QStringLiteral("-printed"));
    } else {
        QTest::keyClick(&p.note(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
        QVERIFY2(p.note().isVisible(), "the note window closed");
        // The keyboard back at the note, as a window manager gives it back once the dialog has
        // gone (its Bye button shows the focus again), where the saved note went said, and then
        // the page printed.
        QCOMPARE(saidOn(p.note()), QStringLiteral("The note was saved as %1.").arg(target));
        printed = printAndFetch(p, tag + QStringLiteral("-printed"));
    }
    QCOMPARE(dialogFolder, startFolder);
    QCOMPARE(dialogName, fib::kNotePdfName);
    QVERIFY2(!printed.isEmpty(), "the note was not printed");
    QVERIFY2(QFileInfo::exists(target), qPrintable(target));
    QCOMPARE(QDir(work_).entryList({QFileInfo(target).fileName() + QStringLiteral("*")}, QDir::Files),
             QStringList{QFileInfo(target).fileName()});

    const PdfInfo info = pdfInfo(target);
    QCOMPARE(info.pages, 1);
    QVERIFY2(std::abs(info.sizePt.width() - 595) <= 1 && std::abs(info.sizePt.height() - 842) <= 1,
             qPrintable(QStringLiteral("page %1 x %2 pt").arg(info.sizePt.width()).arg(info.sizePt.height())));
    QCOMPARE(pdfField(target, QStringLiteral("Title")), fib::kNotePdfTitle);
    QCOMPARE(pdfField(target, QStringLiteral("Creator")), QStringLiteral("Fibwright 1.23"));
    QCOMPARE(imageEncodings(target), QStringList{QStringLiteral("image")});

    const QImage savedPage = renderPage(target, tag + QStringLiteral("-page"));
    const QImage printedPage = renderPage(printed, tag + QStringLiteral("-printed-page"));
    QVERIFY(!savedPage.isNull() && !printedPage.isNull());
    const QRect ink = inkBounds(savedPage);
    const Match m = compare(savedPage, ink, note);
    const qint64 differ = differingPixels(savedPage, printedPage);
    qInfo("saved %s: %dx%d px at %d dpi, note at %d,%d size %dx%d, %d note pixels wrong; %lld page pixels differ "
          "from the printed page",
          qPrintable(target), savedPage.width(), savedPage.height(), kDpi, ink.x(), ink.y(), ink.width(), ink.height(),
          m.wrong, differ);
    QCOMPARE(m.wrong, 0);
    QCOMPARE(differ, qint64(0));
    // Its words are in the file, for a reader to find, copy and read aloud.
    QCOMPARE(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), target, QStringLiteral("-")})
            .out.simplified(),
        QStringLiteral("FROM THE DESK OF JANE DOE Dear Mr. Smith, Please excuse Bobby Tables, `%1' Sincerely Yours, "
                       "jane doe")
            .arg(n.excuse));
}

void tst_print::keepsWhatIsThere_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("dialog cancelled") << "cancel";
    QTest::newRow("replacing refused") << "keep";
    // A name that reads as markup is shown as it is, tag and all.
    QTest::newRow("replacing refused, a name that reads as markup") << "keep <b>big.pdf";
    QTest::newRow("disk full") << "full";
    QTest::newRow("a name longer than the folder takes")
        << QStringLiteral("long %1.pdf").arg(QString(296, QLatin1Char('n')));
}

// Nothing is written but a whole page under a name the user chose; a failure is said, naming
// the file and the reason, and the user chooses again.
void tst_print::keepsWhatIsThere()
{
    QFETCH(QString, how);
    const QString file = how.section(QLatin1Char(' '), 1).isEmpty() ? QStringLiteral("Excuse note.pdf")
                                                                    : how.section(QLatin1Char(' '), 1);
    how = how.section(QLatin1Char(' '), 0, 0);

    const QString dir = QStringLiteral("%1/keep-%2-%3").arg(work_, how).arg(qHash(file));
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    // A disk with room for less than a page: a small file system of its own (root only).
    auto unmount = qScopeGuard([&] {
        if (how == QLatin1String("full"))
            ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
    });
    if (how == QLatin1String("full") &&
        ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k,mode=0755") != 0)
        QSKIP("a small file system could not be made here (it takes root)");
    const QString target = dir + QLatin1Char('/') + file;
    const bool replacing = how == QLatin1String("keep");
    const QByteArray theirs = "the user's own file, not a note";
    if (replacing) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(theirs);
    }

    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());

    QString message, secondName;
    User user;
    user.then("QFileDialog", [&](QWidget *) {
        User::press(Qt::Key_A, Qt::ControlModifier);
        User::type(target);
        User::press(how == QLatin1String("cancel") ? Qt::Key_Escape : Qt::Key_Return);
    });
    if (how != QLatin1String("cancel")) {
        user.then("QMessageBox", [&](QWidget *w) {
            auto *box = static_cast<QMessageBox *>(w);
            message = wordsOf(box);
            if (replacing)
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            else
                User::press(Qt::Key_Return);
        });
        // Asked again: the user gives up.
        user.then("QFileDialog", [&](QWidget *dialog) {
            secondName = proposedName(dialog);
            User::press(Qt::Key_Escape);
        });
    }
    {
        const auto perms = QFile::permissions(dir);
        if (how == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::ExeOther));
        auto writable = qScopeGuard([&] { QFile::setPermissions(dir, perms); });
        WithoutPermissionOverride asAUser;
        QTest::keyClick(&p.note(), Qt::Key_S, Qt::ControlModifier);
    }
    QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
    QVERIFY2(p.note().isVisible(), "the note window closed");
    qInfo("%s", qPrintable(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));

    const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    if (replacing) {
        // The file named as it is, its name never read as markup.
        QVERIFY2(message.startsWith(target + QStringLiteral(" already exists.")), qPrintable(message));
        QCOMPARE(left, QStringList{file});
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), theirs);
    } else {
        QCOMPARE(left, QStringList());
    }
    if (how == QLatin1String("full")) {
        QVERIFY2(message.contains(target) && message.contains(QStringLiteral("The disk is full.")),
                 qPrintable(message));
        QCOMPARE(secondName, QStringLiteral("Excuse note.pdf"));
    }
    if (how == QLatin1String("long")) {
        // Said, where Qt's dialog alone would stay open without a word; the dialog keeps what
        // was typed.
        const QString shown = dir + QLatin1Char('/') + QString(40, QLatin1Char('n')) + QChar(0x2026) +
                              QString(12, QLatin1Char('n')) + QStringLiteral(".pdf");
        QVERIFY2(message.contains(shown) && message.contains(QStringLiteral("The name is too long")) &&
                     message.contains(QStringLiteral("at most 255 bytes long, and this one is 300")),
                 qPrintable(message));
        QCOMPARE(secondName, target);
    }
    if (how == QLatin1String("read-only")) {
        // The path and the system's reason, and the dialog again at the same file.
        QVERIFY2(message.contains(target), qPrintable(message));
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("denied|permission"),
                                                     QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(message));
        QCOMPARE(secondName, QStringLiteral("Excuse note.pdf"));
    }
}

void tst_print::savesThroughALink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file") << true;
    QTest::newRow("a link to a file not there yet") << false;
}

// A name that is a symbolic link: the page goes to the file the link names, the link stays, and
// the question before names that file.
void tst_print::savesThroughALink()
{
    QFETCH(bool, targetExists);
    const QString dir = QStringLiteral("%1/link-%2").arg(work_).arg(int(targetExists));
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/real")));
    const QString target = dir + QStringLiteral("/real/Theirs.pdf");
    const QString link = dir + QStringLiteral("/Excuse note.pdf");
    if (targetExists) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    QVERIFY(QFile::link(QStringLiteral("real/Theirs.pdf"), link));

    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());
    QString question;
    User user;
    user.then("QFileDialog", [&](QWidget *) {
        User::press(Qt::Key_A, Qt::ControlModifier);
        User::type(link);
        User::press(Qt::Key_Return);
    });
    user.then("QMessageBox", [&](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        question = wordsOf(box);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::keyClick(&p.note(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
    qInfo("%s", qPrintable(QString(question).replace(QLatin1Char('\n'), QLatin1Char(' '))));

    QVERIFY2(question.contains(link) && question.contains(target), qPrintable(question));
    QVERIFY2(question.contains(targetExists ? QStringLiteral("already exists") : QStringLiteral("does not exist yet")),
             qPrintable(question));
    QVERIFY2(QFileInfo(link).isSymLink(), "the link was replaced by a file");
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.read(5) == "%PDF-", "the file the link names holds no page");
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList{QStringLiteral("Excuse note.pdf")});
}

// Without HOME the file dialog starts in the user's home as the password database gives it, not
// at the root of the file system.
void tst_print::startsAtHomeWithoutHOME_data()
{
    QTest::addColumn<QString>("home"); // what HOME holds; null: unset
    QTest::newRow("HOME unset") << QString();
    QTest::newRow("HOME a file") << QStringLiteral("file");
    QTest::newRow("HOME a folder not there") << QStringLiteral("gone");
}

void tst_print::startsAtHomeWithoutHOME()
{
    QFETCH(QString, home);
    fib::Program p;
    QVERIFY(!showNote(p, {QStringLiteral("The cat sat on my keyboard."), QStringLiteral("Bobby"),
                          QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")})
                 .isNull());
    const QByteArray before = qgetenv("HOME");
    auto restore = qScopeGuard([&] { qputenv("HOME", before); });
    const QString file = work_ + QStringLiteral("/home-is-a-file");
    if (home.isNull()) {
        qunsetenv("HOME");
    } else if (home == QLatin1String("file")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        qputenv("HOME", QFile::encodeName(file));
    } else {
        qputenv("HOME", QFile::encodeName(work_ + QStringLiteral("/no-such-home")));
    }
    const passwd *pw = ::getpwuid(::getuid());
    QVERIFY(pw && pw->pw_dir);
    QString folder;
    User user;
    user.then("QFileDialog", [&](QWidget *dialog) {
        folder = static_cast<QFileDialog *>(dialog)->directory().absolutePath();
        User::press(Qt::Key_Escape);
    });
    QTest::keyClick(&p.note(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
    QCOMPARE(folder, QDir(QFile::decodeName(pw->pw_dir)).absolutePath());
}

void tst_print::commandLineMakesTheSamePage_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("names"); // whom it excuses, to whom it goes, from whose desk
    QTest::addColumn<bool>("printed");
    const QStringList all{QStringLiteral("Bobby Tables"), QStringLiteral("Mr. Smith"), QStringLiteral("jane doe")};
    QTest::newRow("saved, all names") << 84 << all << false;
    QTest::newRow("saved, no names, eleven stops") << 18 << QStringList{QString(), QString(), QString()} << false;
    QTest::newRow("saved, names at the fields' limit")
        << 67
        << QStringList{QString(20, QLatin1Char('W')), QStringLiteral("\u00c9lodie \u00d8rsted-Gr\u00fcn"),
                       QStringLiteral("   ")}
        << false;
    QTest::newRow("printed, all names") << 59 << all << true;
}

// The note of the command line against the window's: the page Ctrl+S saves (or Hi prints) for
// the same names and excuse, drawn by pdftoppm, pixel for pixel; on a screen of ratio 2 too
// (print_ratio2), where the command line still draws offscreen.
void tst_print::commandLineMakesTheSamePage()
{
    QFETCH(int, number);
    QFETCH(QStringList, names);
    QFETCH(bool, printed);
    qputenv("PAPERSIZE", "a4"); // the queue NotePDF prints on A4
    auto unsetPaper = qScopeGuard([] { qunsetenv("PAPERSIZE"); });
    const QString tag = QStringLiteral("%1/command-line-%2").arg(work_).arg(number);
    const QString windowPdf = tag + QStringLiteral("-window.pdf"), linePdf = tag + QStringLiteral("-line.pdf");
    QFile::remove(windowPdf);
    QFile::remove(linePdf);

    const std::string_view text = fib::excuseText(number);
    fib::Program p;
    QVERIFY(!showNote(p, {QString::fromLatin1(text.data(), qsizetype(text.size())), names[0], names[1], names[2]})
                 .isNull());
    if (printed) {
        const QString page = printAndFetch(p, tag + QStringLiteral("-window"));
        QVERIFY2(!page.isEmpty(), "the window's note was not printed");
    } else {
        User user;
        user.then("QFileDialog", [&](QWidget *) {
            User::press(Qt::Key_A, Qt::ControlModifier);
            User::type(windowPdf);
            User::press(Qt::Key_Return);
        });
        QTest::keyClick(&p.note(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(user.finished(), qPrintable(QStringLiteral("no %1 came up").arg(user.left())));
    }

    QProcess line;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    line.setProcessEnvironment(e);
    QStringList args{QStringLiteral("--note"), QStringLiteral("--number=%1").arg(number)};
    const char *options[] = {"--for=", "--to=", "--from="};
    for (int i = 0; i < 3; ++i)
        if (!names[i].isEmpty())
            args << QLatin1String(options[i]) + names[i];
    args << (printed ? QStringLiteral("--print") : QStringLiteral("--pdf=") + linePdf);
    const Listing before = listing(pdfDir_);
    const int jobBefore = newestJob();
    line.start(QStringLiteral(FIB_PROGRAM), args);
    QVERIFY(line.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(line.readAllStandardError()), QString());
    QCOMPARE(line.exitCode(), 0);
    if (printed) {
        // By its job's number: the print suites running beside this one put their pages in the
        // same folder, under the same title.
        const int job = newestJob();
        QVERIFY2(job > jobBefore, "the command line made no job on the suite's server");
        const QString page = waitForPage(pdfDir_, before, job);
        QVERIFY2(!page.isEmpty(), "the command line's page did not arrive");
        QVERIFY(QFile::rename(page, linePdf));
    }

    const QImage window = renderPage(windowPdf, tag + QStringLiteral("-window"));
    const QImage fromLine = renderPage(linePdf, tag + QStringLiteral("-line"));
    QVERIFY(!window.isNull() && !fromLine.isNull());
    const qint64 differing = differingPixels(window, fromLine);
    const QRect ink = inkBounds(window);
    qInfo("%s, screen ratio %g: pages %dx%d px at %d dpi, the note's ink %dx%d px, %lld pixels differ",
          QTest::currentDataTag(), p.note().devicePixelRatioF(), window.width(), window.height(), kDpi, ink.width(),
          ink.height(), differing);
    QCOMPARE(fromLine.size(), window.size());
    QCOMPARE(differing, qint64(0));
    QCOMPARE(pdfField(linePdf, QStringLiteral("Title")), pdfField(windowPdf, QStringLiteral("Title")));
    // The words under the picture too, where the page has them.
    const auto words = [](const QString &pdf) {
        return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
    };
    QCOMPARE(words(linePdf), words(windowPdf));
}

QTEST_MAIN(tst_print)
#include "tst_print.moc"
