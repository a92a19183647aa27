#include "printing.h"

#include "cupsapi.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>
#include <optional>

namespace platform {
namespace {

constexpr int kEnlarge = 4;        // picture pixels repeated 4 x 4 in the embedded image
constexpr double kPixelInch = 1.0 / 64.0;
// How long libcups waits on the connection before asking whether the deadline has passed.
constexpr double kWaitSliceSeconds = 0.1;

// The papers libpaper's papersize file commonly names, with libpaper's sizes in points.
struct NamedPaper {
    const char *name;
    double width, height;
};
constexpr NamedPaper kNamedPapers[] = {
    {"a3", 841.89, 1190.55},  {"a4", 595.276, 841.89},  {"a5", 419.528, 595.276}, {"a6", 297.638, 419.528},
    {"b4", 708.661, 1000.63}, {"b5", 498.898, 708.661}, {"letter", 612, 792},     {"note", 612, 792},
    {"legal", 612, 1008},     {"executive", 522, 756},  {"halfletter", 396, 612}, {"statement", 396, 612},
    {"11x17", 792, 1224},     {"tabloid", 792, 1224},   {"ledger", 1224, 792},
};

// The first word of a papersize file: blanks and everything from a '#' to the end of its line
// are ignored.
QString firstPaperWord(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(f.readAll()).remove(QRegularExpression(QStringLiteral("#[^\n]*")));
    return text.simplified().section(QLatin1Char(' '), 0, 0);
}

std::optional<QPageSize> paperNamed(const QString &name)
{
    for (const NamedPaper &p : kNamedPapers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return QPageSize(QSizeF(p.width, p.height), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return std::nullopt;
}

QPageSize pageSizeFrom(const char *media)
{
    const QByteArray m = QByteArray(media ? media : "").toLower();
    if (m.contains("letter"))
        return QPageSize(QPageSize::Letter);
    if (m.contains("legal"))
        return QPageSize(QPageSize::Legal);
    return QPageSize(QPageSize::A4);
}

// The size given by an IPP media collection ("media-size" in hundredths of a millimetre),
// matched to the standard paper it stands for.
std::optional<QPageSize> pageSizeOfMedia(const cups::Api &api, ipp_t *media)
{
    ipp_attribute_t *size = media ? api.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t *dims = size ? api.ippGetCollection(size, 0) : nullptr;
    ipp_attribute_t *x = dims ? api.ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER) : nullptr;
    ipp_attribute_t *y = dims ? api.ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER) : nullptr;
    if (!x || !y || api.ippGetInteger(x, 0) <= 0 || api.ippGetInteger(y, 0) <= 0)
        return std::nullopt;
    const QPageSize page(QSizeF(api.ippGetInteger(x, 0) / 100.0, api.ippGetInteger(y, 0) / 100.0),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return page.isValid() ? std::optional(page) : std::nullopt;
}

// The queue's own default paper as the server reports it (from the queue's PPD or its printer's
// description): its size where the server gives one, else its name.
std::optional<QPageSize> queueDefaultPaper(const cups::Api &api, http_t *http, cups_dest_t *dest)
{
    const char *uri = api.cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    if (!uri)
        return std::nullopt;
    ipp_t *request = api.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    api.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"media-col-default", "media-default"};
    api.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = api.cupsDoRequest(http, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<QPageSize> page;
    if (ipp_attribute_t *col = api.ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
        page = pageSizeOfMedia(api, api.ippGetCollection(col, 0));
    if (!page)
        if (ipp_attribute_t *name = api.ippFindAttribute(response, "media-default", IPP_TAG_ZERO))
            if (const char *media = api.ippGetString(name, 0, nullptr); media && *media)
                page = pageSizeFrom(media);
    api.ippDelete(response);
    return page;
}

// The paper named by the destination's options (the user's choice), else the queue's own
// default paper; A4 where neither is known.
QPageSize pageSizeFor(const cups::Api &api, http_t *http, cups_dest_t *dest)
{
    for (const char *option : {"media", "PageSize"})
        if (const char *media = api.cupsGetOption(option, dest->num_options, dest->options))
            return pageSizeFrom(media);
    return queueDefaultPaper(api, http, dest).value_or(QPageSize(QPageSize::A4));
}

struct HttpCloser {
    const cups::Api *api = nullptr;
    void operator()(http_t *h) const { api->httpClose(h); }
};
struct DestFree {
    const cups::Api *api = nullptr;
    void operator()(cups_dest_t *d) const { api->cupsFreeDests(1, d); }
};

// The print system's own words for the last failure, without a closing full stop (our
// sentences add their own).
QString lastError(const cups::Api &api)
{
    QString e = QString::fromUtf8(api.cupsLastErrorString()).trimmed();
    while (e.endsWith(QLatin1Char('.')))
        e.chop(1);
    return e;
}

// Tells libcups, each time a wait on the connection runs out, whether to go on waiting.
int beforeDeadline(http_t *, void *deadline) { return !static_cast<const QDeadlineTimer *>(deadline)->hasExpired(); }

// Whether the server answers at all: a request for its default destination comes back with a
// response (possibly "not found") from a live server, and with none from one that is silent.
bool serverAnswers(const cups::Api &api, http_t *http)
{
    ipp_t *response = api.cupsDoRequest(http, api.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!response)
        return false;
    api.ippDelete(response);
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

QPageSize systemPaper()
{
    QString name = qEnvironmentVariable("PAPERSIZE").trimmed();
    if (name.isEmpty() && qEnvironmentVariableIsSet("PAPERCONF"))
        name = firstPaperWord(qEnvironmentVariable("PAPERCONF"));
    if (name.isEmpty())
        name = firstPaperWord(QStringLiteral("/etc/papersize"));
    return paperNamed(name).value_or(QPageSize(QPageSize::A4));
}

QString savePagePdf(const QImage &image, const QString &path, const QString &title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray pdf = pagePdf(image, systemPaper(), title);
    if (file.write(pdf) != pdf.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

PrintOutcome printPage(const QImage &image, const QString &jobTitle, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    PrintOutcome out;
    const cups::Api *const lib = cups::load();
    if (!lib) {
        // Without the library there is no print server to talk to; the loader's words say why.
        out.problem = QStringLiteral("The print server (%1) could not be reached.").arg(cups::loadProblem());
        return out;
    }
    const cups::Api &api = *lib;
    const QString server = QString::fromUtf8(api.cupsServer());
    std::unique_ptr<http_t, HttpCloser> http(api.httpConnect2(api.cupsServer(), api.ippPort(), nullptr, AF_UNSPEC,
                                                              api.cupsEncryption(), 1, int(deadline.remainingTime()),
                                                              nullptr),
                                             HttpCloser{&api});
    if (!http) {
        out.problem = QStringLiteral("The print server (%1) could not be reached.").arg(server);
        return out;
    }
    // One deadline over every exchange: each wait runs out after a short slice, and libcups goes
    // on waiting only while the deadline has not passed.
    api.httpSetTimeout(http.get(), kWaitSliceSeconds, beforeDeadline, &deadline);
    // Once the deadline has passed, libcups has no words of its own for it ("Success").
    const auto silence = [&] {
        return deadline.hasExpired()
                   ? QStringLiteral("The print server (%1) did not answer within %2 seconds.")
                         .arg(server)
                         .arg(timeoutMs / 1000.0)
                   : QStringLiteral("The print server (%1) did not answer: %2.").arg(server, lastError(api));
    };
    if (!serverAnswers(api, http.get())) {
        out.problem = silence();
        return out;
    }

    std::unique_ptr<cups_dest_t, DestFree> dest(api.cupsGetNamedDest(http.get(), nullptr, nullptr), DestFree{&api});
    if (!dest) {
        if (api.cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && api.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            out.problem = silence();
        else
            out.problem = QStringLiteral("No default printer is set up.");
        return out;
    }
    out.destination = QString::fromUtf8(dest->name);

    const QByteArray pdf = pagePdf(image, pageSizeFor(api, http.get(), dest.get()), jobTitle);
    const QByteArray title = jobTitle.toUtf8();
    const int job = api.cupsCreateJob(http.get(), dest->name, title.constData(), dest->num_options, dest->options);
    if (job == 0) {
        out.problem = QStringLiteral("The printer %1 refused the page: %2.").arg(out.destination, lastError(api));
        return out;
    }
    out.jobId = job;
    if (api.cupsStartDocument(http.get(), dest->name, job, "note.pdf", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE ||
        api.cupsWriteRequestData(http.get(), pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE ||
        api.cupsFinishDocument(http.get(), dest->name) != IPP_STATUS_OK) {
        out.problem =
            QStringLiteral("The page could not be sent to the printer %1: %2.").arg(out.destination, lastError(api));
        api.cupsCancelJob2(http.get(), dest->name, job, 0);
        return out;
    }
    out.printed = true;
    return out;
}

} // namespace platform
