// What the program reads of what others give it when it prints or saves: a print server's answer
// (arbitrary bytes read as the IPP message of an answer, through the same bounded reader as on a
// connection, and the facts a print takes of it), and the text of a papersize file (its first
// word and the paper that word names).
#include "fuzzsupport.h"

#include "platform/print/paper.h"
#include "platform/print/printanswer.h"

#include <cstring>

namespace {

// Whether a size is one a page can have: a postage stamp at the least, a poster at the most.
bool sensible(const QPageSize &page)
{
    const QSizeF pt = page.size(QPageSize::Point);
    return page.isValid() && pt.width() >= 35 && pt.height() >= 35 && pt.width() <= 14401 && pt.height() <= 14401;
}

QString bytesShown(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex(' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const platform::cups::Api *const api = platform::cups::load();
    if (!api)
        fuzz::fail("libcups could not be loaded", platform::cups::loadProblem());

    // The answer, fed in pieces of every size up to 7 bytes as a connection gives them, under a
    // limit of half the input, so that the limit is reached as often as the end.
    const qsizetype limit = qsizetype(size / 2 + 1);
    size_t at = 0, piece = 1;
    qsizetype handedOut = 0;
    const platform::cups::Answer a = platform::cups::readAnswer(*api, [&](char *buffer, qsizetype length) -> qsizetype {
        const size_t n = std::min({size - at, size_t(length), piece});
        std::memcpy(buffer, data + at, n);
        at += n;
        handedOut += qsizetype(n);
        piece = piece % 7 + 1;
        return qsizetype(n);
    }, limit);
    const auto detail = [&] { return bytesShown(data, size); };
    fuzz::check(handedOut <= limit, "the answer was read beyond its limit", detail);
    if (a.read == platform::cups::Answer::Read::Whole) {
        fuzz::check(a.jobId >= 0, "a negative job number", detail);
        fuzz::check(!a.defaultPaper || sensible(*a.defaultPaper), "a paper no page can have from the answer", detail);
    } else {
        fuzz::check(!a.ok() && a.jobId == 0 && a.printerName.isEmpty() && !a.defaultPaper,
                    "facts taken from an answer that was not read whole", detail);
    }

    // The same bytes as a papersize file.
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString word = platform::firstPaperWord(text);
    fuzz::check(!word.contains(QLatin1Char(' ')) && !word.contains(QLatin1Char('#')) &&
                    !word.contains(QLatin1Char('\n')),
                "the first word holds a blank, a comment or a line break", [&] { return fuzz::shown(word); });
    if (const std::optional<QPageSize> paper = platform::paperNamed(word))
        fuzz::check(sensible(*paper), "a paper no page can have from a name", [&] { return fuzz::shown(word); });
    return 0;
}
