#include "printing.h"

#include "cupsapi.h"
#include "paper.h"
#include "printanswer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <thread>

namespace platform {
namespace {

constexpr double kPixelInch = 1.0 / 64.0;
// How long libcups waits on a quiet connection before asking whether to go on.
constexpr double kWaitSliceSeconds = 0.1;
// How often the window's thread looks whether the print is done or its time is up.
constexpr int kLookEveryMs = 10;
// How long the window's thread waits for the print's thread once the connection is cut; a
// thread still held after that (by a name lookup, which nothing can cut) is left to end alone.
constexpr int kGraceMs = 500;
// The document goes to the server in pieces, so that the deadline is looked at between them.
constexpr qsizetype kDocumentPiece = qsizetype{64} * 1024;
// What the waiting loop returns when the print is done; anything else comes from the program
// being asked to end (QCoreApplication::exit() ends every loop it is in).
constexpr int kPrintDone = 0x5052;

// What the window's thread and the print's thread share.
struct Job {
    Job(QImage page, QString jobTitle, int ms)
        : image(std::move(page)), title(std::move(jobTitle)), deadline(ms), timeoutMs(ms)
    {
    }

    const QImage image;
    const QString title;
    const QDeadlineTimer deadline;
    const int timeoutMs;
    PrintResult result; // written by the print's thread before it says it is done

    // Cuts the connection, so that whatever libcups waits in returns at once.
    void cut()
    {
        const std::lock_guard guard(lock_);
        cut_ = 1;
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
    }
    bool over() const { return deadline.hasExpired() || isCut(); }
    bool isCut() const
    {
        const std::lock_guard guard(lock_);
        return cut_ != 0;
    }
    int *cancelFlag() { return &cut_; }
    // The connection's socket while it is open, or -1; false when the connection was cut before.
    bool setSocket(int fd)
    {
        const std::lock_guard guard(lock_);
        fd_ = fd;
        if (cut_ && fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        return !cut_;
    }
    void finish()
    {
        const std::lock_guard guard(lock_);
        done_ = true;
        finished_.notify_all();
    }
    bool done() const
    {
        const std::lock_guard guard(lock_);
        return done_;
    }
    bool waitDone(int ms)
    {
        std::unique_lock guard(lock_);
        return finished_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return done_; });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable finished_;
    int fd_ = -1;
    int cut_ = 0; // read by libcups through cancelFlag() while it connects
    bool done_ = false;
};

// The print server's own words, without a closing full stop (our sentences add their own).
QString serverWords(QString words)
{
    words = words.trimmed();
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return words;
}

// The user's name for the print server: the socket's path or the host libcups connects to.
QString serverName(const cups::Api &api) { return QString::fromUtf8(api.cupsServer()); }

// The sentences of a server that failed, each said in more than one place.
QString lateWords(const QString &server, int timeoutMs)
{
    return QStringLiteral("The print server (%1) did not answer in time (within %2 seconds).")
        .arg(server)
        .arg(timeoutMs / 1000.0);
}
QString unreachableWords(const QString &server)
{
    return QStringLiteral("The print server (%1) could not be reached.").arg(server);
}
QString garbledWords(const QString &server)
{
    return QStringLiteral("The print server (%1) gave an answer that could not be understood.").arg(server);
}

// The IPP address of the queue `name` on the server libcups connects to.
QByteArray printerUri(const cups::Api &api, const QString &name)
{
    char buffer[1024];
    api.httpAssembleURIf(HTTP_URI_CODING_ALL, buffer, sizeof buffer, "ipp", nullptr, "localhost", api.ippPort(),
                         "/printers/%s", name.toUtf8().constData());
    return buffer;
}

// The default destination and its options as the user chose them in an lpoptions file: a
// "Default" line, and the options of that destination's "Dest" line (the user's own file over
// the system's).
struct Chosen {
    QString name; // the queue, without its instance
    QString instance;
    QString namedBy; // what named it, for a message
    int numOptions = 0;
    cups_option_t *options = nullptr;
};

QStringList lpoptionsFiles()
{
    const QString serverRoot = qEnvironmentVariableIsSet("CUPS_SERVERROOT") ? qEnvironmentVariable("CUPS_SERVERROOT")
                                                                            : QStringLiteral("/etc/cups");
    QStringList files{serverRoot + QStringLiteral("/lpoptions")};
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty())
        files << home + QStringLiteral("/.cups/lpoptions");
    return files;
}

void splitInstance(const QString &dest, Chosen &c)
{
    c.name = dest.section(QLatin1Char('/'), 0, 0);
    c.instance = dest.section(QLatin1Char('/'), 1);
}

// The default destination of the lpoptions files where `wantDefault`, then the options of the
// chosen destination: the system's file first, the user's over it.
void readLpoptions(const cups::Api &api, Chosen &c, bool wantDefault)
{
    const QStringList files = lpoptionsFiles();
    QList<QStringList> lines; // per file: its lines, blanks made single
    for (const QString &file : files) {
        QStringList l;
        for (const QString &raw : QString::fromUtf8(readSmallFile(file, qsizetype{64} * 1024)).split(QLatin1Char('\n')))
            l << raw.simplified();
        lines << l;
    }
    const auto kindOf = [](const QString &line) { return line.section(QLatin1Char(' '), 0, 0).toLower(); };
    if (wantDefault)
        for (qsizetype f = 0; f < files.size(); ++f)
            for (const QString &line : std::as_const(lines[f]))
                if (kindOf(line) == QLatin1String("default")) {
                    splitInstance(line.section(QLatin1Char(' '), 1, 1), c);
                    c.namedBy = QDir::toNativeSeparators(files[f]);
                }
    for (const QStringList &l : std::as_const(lines))
        for (const QString &line : l) {
            const QString kind = kindOf(line), dest = line.section(QLatin1Char(' '), 1, 1);
            if ((kind == QLatin1String("default") || kind == QLatin1String("dest")) &&
                dest.section(QLatin1Char('/'), 0, 0).compare(c.name, Qt::CaseInsensitive) == 0 &&
                dest.section(QLatin1Char('/'), 1) == c.instance) {
                const QByteArray opts = line.section(QLatin1Char(' '), 2).toUtf8();
                c.numOptions = api.cupsParseOptions(opts.constData(), c.numOptions, &c.options);
            }
        }
}

// The destination LPDEST or PRINTER names, as lp takes them (PRINTER "lp" stands for none),
// else the one of lpoptions; an empty name where the server's default is to be asked.
Chosen chosenDestination(const cups::Api &api)
{
    Chosen c;
    bool fromVariable = true;
    if (qEnvironmentVariableIsSet("LPDEST")) {
        c.namedBy = QStringLiteral("LPDEST");
        splitInstance(qEnvironmentVariable("LPDEST"), c);
    } else if (const QString printer = qEnvironmentVariable("PRINTER");
               !printer.isEmpty() && printer != QLatin1String("lp")) {
        c.namedBy = QStringLiteral("PRINTER");
        splitInstance(printer, c);
    } else {
        fromVariable = false;
    }
    readLpoptions(api, c, !fromVariable);
    return c;
}

enum class Failure { None, Late, Closed, Garbled, TooLong, Password, Http };

// One connection to the print server, used by the print's thread alone.
class Session {
public:
    Session(const cups::Api &api, Job &job, http_t *http) : api_(api), job_(job), http_(http), server_(serverName(api))
    {
    }

    // Sends `request` (deleted here), followed by `document` where there is one, and reads the
    // answer: at most kAnswerLimit bytes of it, and no byte after the deadline.
    cups::Answer exchange(ipp_t *request, const QByteArray &document = {})
    {
        cups::Answer a;
        a.read = cups::Answer::Read::Failed;
        failure_ = send(request, document);
        api_.ippDelete(request);
        if (failure_ != Failure::None)
            return a;
        a = cups::readAnswer(api_, [this](char *buffer, qsizetype length) -> qsizetype {
            return job_.over() ? -1 : qsizetype(api_.httpRead2(http_, buffer, size_t(length)));
        });
        if (job_.over())
            failure_ = Failure::Late;
        else if (a.read == cups::Answer::Read::TooLong)
            failure_ = Failure::TooLong;
        else if (a.read != cups::Answer::Read::Whole)
            failure_ = Failure::Garbled;
        else
            failure_ = finishBody();
        return a;
    }

    Failure failure() const { return failure_; }

    // What went wrong with the last exchange, as a sentence.
    QString problem() const
    {
        switch (failure_) {
        case Failure::None:
            break;
        case Failure::Late:
            return lateWords(server_, job_.timeoutMs);
        case Failure::Closed:
            return QStringLiteral("The print server (%1) closed the connection without answering.").arg(server_);
        case Failure::Garbled:
            return garbledWords(server_);
        case Failure::TooLong:
            return QStringLiteral("The print server (%1) kept sending far more than a print needs, and was cut off.")
                .arg(server_);
        case Failure::Password:
            return QStringLiteral("The print server (%1) asks for a password, which this program cannot give.")
                .arg(server_);
        case Failure::Http:
            return QStringLiteral("The print server (%1) answered with an error (HTTP %2).")
                .arg(server_)
                .arg(httpStatus_);
        }
        return {};
    }

private:
    Failure send(ipp_t *request, const QByteArray &document)
    {
        if (job_.over())
            return Failure::Late;
        api_.httpClearFields(http_);
        api_.httpSetField(http_, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
        api_.httpSetLength(http_, api_.ippLength(request) + size_t(document.size()));
        if (api_.httpPost(http_, "/") != 0 || api_.ippWrite(http_, request) != IPP_STATE_DATA)
            return lostConnection();
        for (qsizetype at = 0; at < document.size(); at += kDocumentPiece) {
            const qsizetype n = std::min(kDocumentPiece, document.size() - at);
            if (job_.over() || api_.httpWrite2(http_, document.constData() + at, size_t(n)) < n)
                return lostConnection();
        }
        http_status_t status = HTTP_STATUS_CONTINUE;
        while (status == HTTP_STATUS_CONTINUE && !job_.over())
            status = api_.httpUpdate(http_);
        if (job_.over())
            return Failure::Late;
        if (status == HTTP_STATUS_ERROR)
            return api_.httpError(http_) == EINVAL ? Failure::Garbled : lostConnection();
        if (status == HTTP_STATUS_UNAUTHORIZED)
            return Failure::Password;
        if (status != HTTP_STATUS_OK) {
            httpStatus_ = int(status);
            return Failure::Http;
        }
        return Failure::None;
    }

    Failure lostConnection() const { return job_.over() ? Failure::Late : Failure::Closed; }

    // Whatever follows the IPP message in the body, read off so that the connection can carry
    // the next request; a body that goes on without end is cut off.
    Failure finishBody()
    {
        char rest[4096];
        qsizetype left = cups::kAnswerLimit;
        for (;;) {
            if (job_.over())
                return Failure::Late;
            const ssize_t n = api_.httpRead2(http_, rest, sizeof rest);
            if (n == 0)
                return Failure::None;
            if (n < 0)
                return lostConnection();
            left -= n;
            if (left < 0)
                return Failure::TooLong;
        }
    }

    const cups::Api &api_;
    Job &job_;
    http_t *http_;
    QString server_;
    Failure failure_ = Failure::None;
    int httpStatus_ = 0;
};

// Tells libcups, each time a wait on a quiet connection runs out, whether to go on waiting.
int goOnWaiting(http_t *, void *job) { return !static_cast<const Job *>(job)->over(); }

ipp_t *request(const cups::Api &api, ipp_op_t op, const QByteArray &printerUri)
{
    ipp_t *r = api.ippNewRequest(op);
    if (!printerUri.isEmpty())
        api.ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.constData());
    api.ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, api.cupsUser());
    return r;
}

void askForDestination(const cups::Api &api, ipp_t *r)
{
    static const char *const wanted[] = {"printer-name", "media-col-default", "media-default"};
    api.ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
}

QString answerWords(const cups::Api &api, const cups::Answer &a)
{
    return serverWords(a.message.isEmpty() ? QString::fromUtf8(api.ippErrorString(a.status)) : a.message);
}

// The whole print, on the print's thread.
PrintResult printOnServer(const cups::Api &api, Job &job)
{
    PrintResult out;
    const QString server = serverName(api);
    Chosen dest = chosenDestination(api);
    const auto freeOptions = qScopeGuard([&] { api.cupsFreeOptions(dest.numOptions, dest.options); });
    if (!dest.namedBy.isEmpty() && dest.name.isEmpty()) {
        out.problem = QStringLiteral("%1 is set, but names no printer.").arg(dest.namedBy);
        return out;
    }

    http_t *http = api.httpConnect2(api.cupsServer(), api.ippPort(), nullptr, AF_UNSPEC, api.cupsEncryption(), 1,
                                    int(std::max<qint64>(1, job.deadline.remainingTime())), job.cancelFlag());
    if (!http) {
        out.problem = job.over() ? lateWords(server, job.timeoutMs) : unreachableWords(server);
        return out;
    }
    const auto close = qScopeGuard([&] {
        job.setSocket(-1);
        api.httpClose(http);
    });
    job.setSocket(api.httpGetFd(http));
    api.httpSetTimeout(http, kWaitSliceSeconds, goOnWaiting, &job);
    Session s(api, job, http);

    // The destination, and the paper it prints on.
    QByteArray uri = dest.name.isEmpty() ? QByteArray() : printerUri(api, dest.name);
    ipp_t *ask = request(api, uri.isEmpty() ? IPP_OP_CUPS_GET_DEFAULT : IPP_OP_GET_PRINTER_ATTRIBUTES, uri);
    askForDestination(api, ask);
    const cups::Answer found = s.exchange(ask);
    if (s.failure() != Failure::None) {
        out.problem = s.problem();
        return out;
    }
    if (found.status == IPP_STATUS_ERROR_NOT_FOUND) {
        out.problem =
            dest.name.isEmpty()
                ? QStringLiteral("No default printer is set up.")
                : QStringLiteral("The printer \u201c%1\u201d named by %2 does not exist.").arg(dest.name, dest.namedBy);
        return out;
    }
    if (!found.ok()) {
        out.problem = QStringLiteral("The print server (%1) could not say which printer to use: %2.")
                          .arg(server, answerWords(api, found));
        return out;
    }
    if (dest.name.isEmpty()) {
        dest.name = found.printerName;
        uri = printerUri(api, dest.name);
        readLpoptions(api, dest, false);
    }
    if (dest.name.isEmpty()) {
        out.problem = garbledWords(server);
        return out;
    }
    out.destination = dest.name;

    // The user's choice of paper, else the queue's own; A4 where neither is known.
    std::optional<QPageSize> paper;
    for (const char *option : {"media", "PageSize"})
        if (const char *media = api.cupsGetOption(option, dest.numOptions, dest.options); media && !paper)
            paper = paperNamed(QString::fromUtf8(media));
    const QByteArray pdf =
        pagePdf(job.image, paper.value_or(found.defaultPaper.value_or(QPageSize(QPageSize::A4))), job.title);

    ipp_t *create = request(api, IPP_OP_CREATE_JOB, uri);
    api.ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job.title.toUtf8().constData());
    api.cupsEncodeOptions2(create, dest.numOptions, dest.options, IPP_TAG_OPERATION);
    api.cupsEncodeOptions2(create, dest.numOptions, dest.options, IPP_TAG_JOB);
    const cups::Answer created = s.exchange(create);
    if (s.failure() != Failure::None) {
        out.problem = s.problem();
        return out;
    }
    if (!created.ok() || created.jobId <= 0) {
        out.problem = QStringLiteral("The printer %1 refused the page: %2.").arg(dest.name, answerWords(api, created));
        return out;
    }
    out.jobId = created.jobId;

    ipp_t *send = request(api, IPP_OP_SEND_DOCUMENT, uri);
    api.ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", created.jobId);
    api.ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, "note.pdf");
    api.ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    api.ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    const cups::Answer sent = s.exchange(send, pdf);
    if (s.failure() == Failure::None && sent.ok())
        return out;
    out.problem = s.failure() != Failure::None ? s.problem()
                                               : QStringLiteral("The page could not be sent to the printer %1: %2.")
                                                     .arg(dest.name, answerWords(api, sent));
    // A job without its page would wait on the server; it goes, where the server still listens.
    if (s.failure() == Failure::None) {
        ipp_t *cancel = request(api, IPP_OP_CANCEL_JOB, uri);
        api.ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", created.jobId);
        s.exchange(cancel);
    }
    out.jobId = 0;
    return out;
}

// Whether there is no room left on the disk that holds `path` for `bytes` more.
bool diskFull(const QString &path, qint64 bytes)
{
    struct statvfs fs{};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::statvfs(folder.constData(), &fs) == 0 && qint64(fs.f_bavail) * qint64(fs.f_frsize) < bytes + 4096;
}

// Draws `words` in black, each at its baseline, in the picture's layout pixels from `origin`,
// `scale` page pixels apart.
void drawWords(QPainter &p, const PageWords &words, QPointF origin, qreal scale)
{
    p.setPen(Qt::black);
    for (const PageText &w : words) {
        QFont font = w.font;
        font.setUnderline(false);
        font.setStrikeOut(false);
        // Any letter spacing keeps Qt from joining letters into ligatures, glyphs that the file
        // could not map back to the letters they stand for.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
        p.save();
        p.translate(origin);
        p.scale(scale, scale);
        p.translate(w.baseline);
        if (const qreal natural = QFontMetricsF(font).horizontalAdvance(w.text.trimmed()); w.width > 0 && natural > 0)
            p.scale(w.width / natural, 1.0);
        p.setFont(font);
        p.drawText(QPointF(0, 0), w.text);
        p.restore();
    }
}

} // namespace

QByteArray pagePdf(const QImage &image, const QPageSize &size, const QString &title, const PageWords &words)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        // The program that made the page, as the application names itself.
        writer.setCreator(QStringLiteral("%1 %2")
                              .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
                              .trimmed());
        writer.setPageSize(size);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        QPainter p(&writer);
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const double dpi = writer.resolution();
        // A picture of a window at a device pixel ratio above 1 still stands for its layout pixels.
        const double pixel = kPixelInch * dpi; // a layout pixel on the page
        const QSizeF target = image.deviceIndependentSize() * pixel;
        const QRectF page = size.rectPixels(writer.resolution());
        const QRectF place(QPointF((page.width() - target.width()) / 2.0, dpi * 1.0), target);
        // The words go under the picture, which is opaque and covers them wherever they are
        // drawn: they are text in the file, found, copied and read, and paint no pixel of the page
        // whatever renders it. (Qt has no invisible text mode to write, and a transparent pen
        // would make PostScript printer drivers flatten the page into a picture of itself.)
        p.setClipRect(place.marginsRemoved(QMarginsF(pixel, pixel, pixel, pixel)));
        drawWords(p, words, place.topLeft(), pixel);
        p.setClipping(false);
        // Qt writes no /Interpolate key, which leaves the image at PDF's default: not to be smoothed.
        p.drawImage(place, image.convertToFormat(QImage::Format_RGB32));
    }
    return pdf;
}

Result savePagePdf(const QImage &image, const PdfFile &file, const PageWords &words)
{
    const QByteArray pdf = pagePdf(image, systemPaper(), file.title, words);
    QSaveFile out(file.path);
    if (!out.open(QIODevice::WriteOnly))
        return {out.errorString()};
    if (out.write(pdf) == pdf.size() && out.commit())
        return {};
    // Where the disk is full, the system's words for it are not always kept to the end.
    Result failed{diskFull(file.path, pdf.size()) ? QStringLiteral("The disk is full.") : out.errorString()};
    out.cancelWriting();
    if (failed.problem.isEmpty() || failed.problem == QLatin1String("Unknown error"))
        failed.problem = QStringLiteral("The file could not be written.");
    return failed;
}

PrintResult printPage(const QImage &image, const QString &jobTitle, int timeoutMs)
{
    const cups::Api *const lib = cups::load();
    if (!lib) {
        // Without the library there is no print server to talk to; the loader's words say why.
        PrintResult none;
        none.problem = unreachableWords(cups::loadProblem());
        return none;
    }
    auto job = std::make_shared<Job>(image, jobTitle, timeoutMs);
    std::thread printing([job, lib] {
        job->result = printOnServer(*lib, *job);
        job->finish();
    });

    // Waits with the windows repainting, no input taken; once the time is up, the connection
    // is cut and the print's thread given a moment to see it.
    QEventLoop wait;
    QTimer look;
    std::optional<QDeadlineTimer> grace;
    QObject::connect(&look, &QTimer::timeout, &wait, [&] {
        if (job->done() || (grace && grace->hasExpired())) {
            wait.exit(kPrintDone);
        } else if (!grace && job->deadline.hasExpired()) {
            job->cut();
            grace = QDeadlineTimer(kGraceMs);
        }
    });
    look.start(kLookEveryMs);
    const bool leaving = wait.exec(QEventLoop::ExcludeUserInputEvents) != kPrintDone;
    look.stop();

    if (!job->done())
        job->cut();
    if (!job->waitDone(kGraceMs)) {
        printing.detach(); // it holds its own share of the job
        PrintResult late;
        late.problem = lateWords(serverName(*lib), timeoutMs);
        late.abandoned = leaving;
        return late;
    }
    printing.join();
    PrintResult out = std::move(job->result);
    out.abandoned = leaving;
    return out;
}

} // namespace platform
