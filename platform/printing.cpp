#include "printing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cups/cups.h>
#include <memory>

namespace platform {
namespace {

constexpr int kEnlarge = 4;        // picture pixels repeated 4 x 4 in the embedded image
constexpr double kPixelInch = 1.0 / 64.0;

QPageSize pageSizeFrom(const char *media)
{
    const QByteArray m = QByteArray(media ? media : "").toLower();
    if (m.contains("letter"))
        return QPageSize(QPageSize::Letter);
    if (m.contains("legal"))
        return QPageSize(QPageSize::Legal);
    return QPageSize(QPageSize::A4);
}

// The paper named by the destination's options; A4 where none is named.
QPageSize pageSizeFor(http_t *, cups_dest_t *dest)
{
    for (const char *option : {"media", "PageSize"})
        if (const char *media = cupsGetOption(option, dest->num_options, dest->options))
            return pageSizeFrom(media);
    return QPageSize(QPageSize::A4);
}

struct HttpCloser {
    void operator()(http_t *h) const { httpClose(h); }
};
struct DestFree {
    void operator()(cups_dest_t *d) const { cupsFreeDests(1, d); }
};

// The print system's own words for the last failure, without a closing full stop (our
// sentences add their own).
QString lastError()
{
    QString e = QString::fromUtf8(cupsLastErrorString()).trimmed();
    while (e.endsWith(QLatin1Char('.')))
        e.chop(1);
    return e;
}

// Whether the server answers at all: a request for its default destination comes back with a
// response (possibly "not found") from a live server, and with none from one that is silent.
bool serverAnswers(http_t *http)
{
    ipp_t *response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!response)
        return false;
    ippDelete(response);
    return true;
}

} // namespace

QByteArray pagePdf(const QImage &image, const QPageSize &size, const QString &title)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Fibwright 1.23"));
        writer.setPageSize(size);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        QPainter p(&writer);
        p.setRenderHint(QPainter::LosslessImageRendering, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage big = image.convertToFormat(QImage::Format_RGB32)
                               .scaled(image.size() * kEnlarge, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const double dpi = writer.resolution();
        // A picture of a window at a device pixel ratio above 1 still stands for its layout pixels.
        const QSizeF target = image.deviceIndependentSize() * (kPixelInch * dpi);
        const QRectF page = size.rectPixels(writer.resolution());
        const QRectF place(QPointF((page.width() - target.width()) / 2.0, dpi * 1.0), target);
        p.drawImage(place, big);
    }
    return pdf;
}

PrintOutcome printPage(const QImage &image, const QString &jobTitle, int timeoutMs)
{
    PrintOutcome out;
    const QString server = QString::fromUtf8(cupsServer());
    std::unique_ptr<http_t, HttpCloser> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr));
    if (!http) {
        out.problem = QStringLiteral("The print server (%1) could not be reached.").arg(server);
        return out;
    }
    httpSetTimeout(http.get(), timeoutMs / 1000.0, nullptr, nullptr);
    if (!serverAnswers(http.get())) {
        out.problem = QStringLiteral("The print server (%1) did not answer: %2.").arg(server, lastError());
        return out;
    }

    std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (!dest) {
        if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            out.problem = QStringLiteral("The print server (%1) did not answer: %2.").arg(server, lastError());
        else
            out.problem = QStringLiteral("No default printer is set up.");
        return out;
    }
    out.destination = QString::fromUtf8(dest->name);

    const QByteArray pdf = pagePdf(image, pageSizeFor(http.get(), dest.get()), jobTitle);
    const QByteArray title = jobTitle.toUtf8();
    const int job = cupsCreateJob(http.get(), dest->name, title.constData(), dest->num_options, dest->options);
    if (job == 0) {
        out.problem = QStringLiteral("The printer %1 refused the page: %2.").arg(out.destination, lastError());
        return out;
    }
    out.jobId = job;
    if (cupsStartDocument(http.get(), dest->name, job, "note.pdf", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(http.get(), dest->name) != IPP_STATUS_OK) {
        out.problem = QStringLiteral("The page could not be sent to the printer %1: %2.").arg(out.destination, lastError());
        cupsCancelJob2(http.get(), dest->name, job, 0);
        return out;
    }
    out.printed = true;
    return out;
}

} // namespace platform
