#include "printing.h"

#include "paper.h"
#include "printreport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include <sys/statvfs.h>

namespace platform {
namespace {

constexpr double kPixelInch = 1.0 / 64.0;
// What the waiting loop returns when the print is over; anything else comes from the program
// being asked to end (QCoreApplication::exit() ends every loop it is in).
constexpr int kPrintDone = 0x5052;
// The helper's own deadline comes this much before the program's, so that it says how far it
// got (and cancels a job it made) before it is ended.
constexpr int kHelperMarginMs = 150;
// What is kept of the helper's error output: the loader's one line where it cannot start.
constexpr qsizetype kErrorsKept = 4096;
constexpr qsizetype kTitleLimit = 80;

// The print helper: beside the program in its build folder, else where the install puts it
// relative to the program's folder.
QString helperProgram()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("fibwright-print");
    for (const QString &candidate :
         {dir + QLatin1Char('/') + name,
          QDir::cleanPath(dir + QStringLiteral("/" FIB_PRINT_HELPER_FROM_PROGRAM "/") + name)})
        if (const QFileInfo f(candidate); f.isFile() && f.isExecutable())
            return candidate;
    return {};
}

// The sentence for a print whose time ran out at `stage`.
QString lateWords(printhelper::Stage stage, const QString &server, int timeoutMs)
{
    const QString within = QStringLiteral("(within %1 seconds)").arg(timeoutMs / 1000.0);
    switch (stage) {
    case printhelper::Stage::Settings:
        break;
    case printhelper::Stage::Connecting:
        return QStringLiteral("The print server (%1) could not be reached in time %2.").arg(server, within);
    case printhelper::Stage::Answer:
        return QStringLiteral("The print server (%1) did not answer in time %2.").arg(server, within);
    case printhelper::Stage::Page:
        return QStringLiteral("The print server (%1) did not take the page in time %2.").arg(server, within);
    }
    return QStringLiteral("The print system's settings could not be read in time %1.").arg(within);
}

// The paper the helper found first that the program knows; A4 where it knows none.
QPageSize paperOf(const QList<printhelper::Paper> &papers)
{
    for (const printhelper::Paper &p : papers) {
        if (!p.name.isEmpty()) {
            if (const std::optional<QPageSize> named = paperNamed(p.name))
                return *named;
        } else if (const QPageSize sized(QSizeF(p.width / 100.0, p.height / 100.0), QPageSize::Millimeter, QString(),
                                         QPageSize::FuzzyMatch);
                   sized.isValid()) {
            return sized;
        }
    }
    return QPageSize(QPageSize::A4);
}

// What a helper that ended without saying how the print went leaves to be said. One that died
// on its way met something in the print server's answers or settings that brought it down; one
// that never began could not start, and its error output (the system's loader's) says why.
QString endedWords(const printhelper::Report &r, const QByteArray &errors)
{
    if (r.spoke || !r.fault.isEmpty() || errors.isEmpty())
        return r.server.isEmpty()
                   ? QStringLiteral("The print system gave an answer that could not be understood.")
                   : QStringLiteral("The print server (%1) gave an answer that could not be understood.").arg(r.server);
    QString why = QString::fromLocal8Bit(errors.left(errors.indexOf('\n'))).trimmed();
    if (why.size() > 200)
        why = why.left(200) + QChar(0x2026);
    return QStringLiteral("The program's print helper could not work: %1%2")
        .arg(why, why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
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
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    PrintResult out;
    const QString helper = helperProgram();
    if (helper.isEmpty()) {
        out.problem = QStringLiteral("The program's print helper (fibwright-print) is not installed with it.");
        return out;
    }

    QProcess child;
    child.setProgram(helper);
    child.setArguments({QStringLiteral("--protocol"), QString::number(printhelper::kProtocol),
                        QStringLiteral("--deadline-ms"), QString::number(std::max(0, timeoutMs - kHelperMarginMs)),
                        QStringLiteral("--title"), jobTitle.left(kTitleLimit)});
    printhelper::ReportReader reader;
    QByteArray errors;
    bool pageGiven = false, late = false;
    QPageSize guessed;
    QByteArray guessedPdf;

    // Waits with the windows repainting, no input taken, until the helper has ended or the time
    // is up; a helper that says what cannot be trusted is ended at once.
    QEventLoop wait;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &wait, [&] {
        reader.feed(child.readAllStandardOutput());
        const printhelper::Report &r = reader.report();
        if (!r.fault.isEmpty()) {
            child.kill();
        } else if (r.wantsPage && !pageGiven) {
            pageGiven = true;
            const QPageSize paper = paperOf(r.papers);
            child.write(paper.isEquivalentTo(guessed) ? guessedPdf : pagePdf(image, paper, jobTitle));
            child.closeWriteChannel();
        }
    });
    QObject::connect(&child, &QProcess::readyReadStandardError, &wait,
                     [&] { errors += child.readAllStandardError().left(kErrorsKept - errors.size()); });
    QObject::connect(&child, &QProcess::finished, &wait, [&] { wait.exit(kPrintDone); });
    QObject::connect(&child, &QProcess::errorOccurred, &wait, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            wait.exit(kPrintDone);
    });
    QTimer end;
    end.setTimerType(Qt::PreciseTimer);
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &wait, [&] {
        late = true;
        wait.exit(kPrintDone);
    });
    end.start(int(std::max<qint64>(0, deadline.remainingTime())));
    child.start(QIODevice::ReadWrite);
    // A helper that could not be started at all may have said so already, before the wait.
    const bool started = child.state() != QProcess::NotRunning;
    if (started) {
        // The page is made while the helper starts and asks the server, on the paper the system
        // prefers, which most queues print on too; it is made again only for a queue that differs.
        guessed = systemPaper();
        guessedPdf = pagePdf(image, guessed, jobTitle);
    }
    const bool leaving = started && wait.exec(QEventLoop::ExcludeUserInputEvents) != kPrintDone;
    end.stop();
    out.abandoned = leaving;

    if (child.error() == QProcess::FailedToStart) {
        out.problem = QStringLiteral("The program's print helper (%1) could not be started: %2.")
                          .arg(QDir::toNativeSeparators(helper), child.errorString());
        return out;
    }
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(1000);
    }
    reader.feed(child.readAllStandardOutput());
    reader.finish();
    const printhelper::Report &r = reader.report();
    if (r.fault.isEmpty() && r.end == printhelper::Report::End::Done) {
        out.jobId = r.jobId;
        out.destination = r.destination;
    } else if (r.fault.isEmpty() && r.end == printhelper::Report::End::Failed) {
        out.problem = r.problem;
    } else if (r.fault.isEmpty() && (late || leaving || r.end == printhelper::Report::End::Late)) {
        out.problem = lateWords(r.stage, r.server, timeoutMs);
    } else {
        out.problem = endedWords(r, errors);
    }
    return out;
}

} // namespace platform
