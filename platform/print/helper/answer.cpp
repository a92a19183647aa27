/*
 * Turns the bytes of an IPP answer into an Answer. readAnswer lets libcups parse the message
 * through readSome, which draws on the caller's source and counts the bytes against a limit. The
 * Source shared with that callback remembers why reading stopped, since libcups itself reports
 * just an error state. Attributes are looked up once the message has been read whole; otherwise
 * the other fields keep their defaults.
 */
#include "answer.h"

#include <algorithm>
#include <cctype>

namespace printhelper {
namespace {

struct Source {
    const ReadBytes *read;
    std::size_t left;
    bool tooLong = false;
    bool failed = false;
};

// The message reader wants each piece whole: short only at the end or on a failure.
ssize_t readSome(void *context, ipp_uchar_t *buffer, size_t length)
{
    auto &s = *static_cast<Source *>(context);
    std::size_t got = 0;
    while (got < length) {
        // Reached only while bytes are still wanted, so a message of exactly the limit passes.
        // With 2 bytes left and 4 asked for, 2 are read and the next round fails here.
        if (s.left == 0) {
            s.tooLong = true;
            return -1;
        }
        const ssize_t n = (*s.read)(reinterpret_cast<char *>(buffer) + got, std::min(length - got, s.left));
        if (n < 0) {
            s.failed = true;
            return -1;
        }
        if (n == 0)
            break;
        got += std::size_t(n);
        s.left -= std::size_t(n);
    }
    return ssize_t(got);
}

std::string stringOf(ipp_t *ipp, const char *name, ipp_tag_t tag)
{
    ipp_attribute_t *a = ippFindAttribute(ipp, name, tag);
    const char *s = a ? ippGetString(a, 0, nullptr) : nullptr;
    // Copied, because the attribute's text belongs to the message, which readAnswer deletes.
    return s ? std::string(s) : std::string();
}

std::string trimmed(std::string s)
{
    // The unsigned char matters: isspace is undefined for negative values, which UTF-8 bytes can
    // be as plain char.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    return s;
}

// The size given by an IPP media collection ("media-size" in hundredths of a millimetre), where
// it is one a sheet can have: from a postage stamp to a poster.
void sizeOfMedia(ipp_t *media, DefaultPaper &paper)
{
    ipp_attribute_t *size = media ? ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t *dims = size ? ippGetCollection(size, 0) : nullptr;
    ipp_attribute_t *x = dims ? ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER) : nullptr;
    ipp_attribute_t *y = dims ? ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER) : nullptr;
    if (!x || !y)
        return;
    const int w = ippGetInteger(x, 0), h = ippGetInteger(y, 0);
    // That is 12.7 mm to 5080 mm; A4, 21000 by 29700, passes. If either side fails, both stay 0
    // and readAnswer falls back to the media name.
    const auto sensible = [](int v) { return v >= 1270 && v <= 508000; };
    if (sensible(w) && sensible(h)) {
        paper.width = w;
        paper.height = h;
    }
}

} // namespace

Answer readAnswer(const ReadBytes &source, std::size_t limit)
{
    Answer a;
    Source s{&source, limit};
    ipp_t *ipp = ippNew();
    ipp_state_t state = IPP_STATE_IDLE;
    do
        state = ippReadIO(&s, readSome, 1, nullptr, ipp);
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
    // With neither flag set, the source ended early or its bytes did not parse as IPP.
    a.read = state == IPP_STATE_DATA ? Answer::Read::Whole
             : s.tooLong             ? Answer::Read::TooLong
             : s.failed              ? Answer::Read::Failed
                                     : Answer::Read::Malformed;
    if (a.read == Answer::Read::Whole) {
        a.status = ippGetStatusCode(ipp);
        a.message = trimmed(stringOf(ipp, "status-message", IPP_TAG_TEXT));
        if (ipp_attribute_t *job = ippFindAttribute(ipp, "job-id", IPP_TAG_INTEGER))
            a.jobId = std::max(0, ippGetInteger(job, 0));
        a.printerName = stringOf(ipp, "printer-name", IPP_TAG_NAME);
        if (ipp_attribute_t *col = ippFindAttribute(ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
            sizeOfMedia(ippGetCollection(col, 0), a.paper);
        // IPP_TAG_ZERO matches a value of any type, as media-default may be a keyword or a name.
        if (a.paper.width == 0)
            a.paper.name = stringOf(ipp, "media-default", IPP_TAG_ZERO);
    }
    ippDelete(ipp);
    return a;
}

} // namespace printhelper
