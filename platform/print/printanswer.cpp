/*
 * Reads one IPP message through libcups and keeps the facts a print needs. readAnswer() drives the
 * library's reader, which calls readSome() back for bytes. The Source they share counts down the
 * bytes still allowed and records why reading stopped, which the reader's error state alone does
 * not tell. Facts are taken only from a message read whole; otherwise the Answer keeps its
 * defaults.
 */
#include "printanswer.h"

#include "paper.h"

#include <QSizeF>

namespace platform::cups {
namespace {

struct Source {
    const ReadBytes *read;
    qsizetype left;
    bool tooLong = false;
    bool failed = false;
};

// The message reader wants each piece whole: short only at the end or on a failure.
ssize_t readSome(void *context, ipp_uchar_t *buffer, size_t length)
{
    auto &s = *static_cast<Source *>(context);
    qsizetype got = 0;
    while (got < qsizetype(length)) {
        // Looked at only while bytes are still wanted, so a message that ends exactly at the limit
        // is whole. With 2 bytes left and 4 wanted, 2 are read and the next round fails as too
        // long.
        if (s.left <= 0) {
            s.tooLong = true;
            return -1;
        }
        const qsizetype n =
            (*s.read)(reinterpret_cast<char *>(buffer) + got, std::min(qsizetype(length) - got, s.left));
        if (n < 0) {
            s.failed = true;
            return -1;
        }
        // The end sets no flag: the library judges the short piece, and a message cut off in the
        // middle counts as malformed.
        if (n == 0)
            break;
        got += n;
        s.left -= n;
    }
    return ssize_t(got);
}

QString stringOf(const Api &api, ipp_t *ipp, const char *name, ipp_tag_t tag)
{
    ipp_attribute_t *a = api.ippFindAttribute(ipp, name, tag);
    // The string belongs to the message, so it is copied into a QString before readAnswer()
    // deletes that message.
    const char *s = a ? api.ippGetString(a, 0, nullptr) : nullptr;
    return s ? QString::fromUtf8(s) : QString();
}

// The size given by an IPP media collection ("media-size" in hundredths of a millimetre),
// matched to the standard paper it stands for.
std::optional<QPageSize> paperOfMedia(const Api &api, ipp_t *media)
{
    ipp_attribute_t *size = media ? api.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t *dims = size ? api.ippGetCollection(size, 0) : nullptr;
    ipp_attribute_t *x = dims ? api.ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER) : nullptr;
    ipp_attribute_t *y = dims ? api.ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER) : nullptr;
    if (!x || !y)
        return std::nullopt;
    const int w = api.ippGetInteger(x, 0), h = api.ippGetInteger(y, 0);
    // From a postage stamp to a poster, in hundredths of a millimetre.
    const auto sensible = [](int v) { return v >= 1270 && v <= 508000; };
    if (!sensible(w) || !sensible(h))
        return std::nullopt;
    // 21000 by 29700 becomes 210 x 297 mm, which the fuzzy match takes for A4.
    const QPageSize page(QSizeF(w / 100.0, h / 100.0), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return page.isValid() ? std::optional(page) : std::nullopt;
}

} // namespace

Answer readAnswer(const Api &api, const ReadBytes &source, qsizetype limit)
{
    Answer a;
    Source s{&source, limit};
    ipp_t *ipp = api.ippNew();
    ipp_state_t state = IPP_STATE_IDLE;
    // The reader may return between parts of the message, so it is called until the attributes end
    // or an error stops it.
    do
        state = api.ippReadIO(&s, readSome, 1, nullptr, ipp);
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
    // The flags are asked only after an error; with neither set, the bytes arrived but did not
    // form a message.
    a.read = state == IPP_STATE_DATA ? Answer::Read::Whole
             : s.tooLong             ? Answer::Read::TooLong
             : s.failed              ? Answer::Read::Failed
                                     : Answer::Read::Malformed;
    if (a.read == Answer::Read::Whole) {
        a.status = api.ippGetStatusCode(ipp);
        a.message = stringOf(api, ipp, "status-message", IPP_TAG_TEXT).trimmed();
        // A negative number becomes 0, the value that also stands for no job.
        if (ipp_attribute_t *job = api.ippFindAttribute(ipp, "job-id", IPP_TAG_INTEGER))
            a.jobId = std::max(0, api.ippGetInteger(job, 0));
        a.printerName = stringOf(api, ipp, "printer-name", IPP_TAG_NAME);
        if (ipp_attribute_t *col = api.ippFindAttribute(ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
            a.defaultPaper = paperOfMedia(api, api.ippGetCollection(col, 0));
        // Also reached when the collection was there but gave no usable size. IPP_TAG_ZERO accepts
        // any value type, as media-default may be a keyword or a name.
        if (!a.defaultPaper)
            if (const QString media = stringOf(api, ipp, "media-default", IPP_TAG_ZERO); !media.isEmpty())
                a.defaultPaper = paperNamed(media);
    }
    api.ippDelete(ipp);
    return a;
}

} // namespace platform::cups
