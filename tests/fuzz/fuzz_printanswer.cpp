// What the program and its print helper read of what others give them when it prints or saves: a
// print server's answer (arbitrary bytes read as the IPP message of an answer, through the
// helper's bounded reader as on a connection, and the facts a print takes of it), and the text of
// a papersize file (its first word and the paper that word names).
#include "fuzzsupport.h"

#include "answer.h"
#include "platform/print/paper.h"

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
    // The answer, fed in pieces of every size up to 7 bytes as a connection gives them, under a
    // limit of half the input, so that the limit is reached as often as the end.
    const size_t limit = size / 2 + 1;
    size_t at = 0, piece = 1;
    size_t handedOut = 0;
    const printhelper::Answer a = printhelper::readAnswer([&](char *buffer, size_t length) -> ssize_t {
        const size_t n = std::min({size - at, length, piece});
        std::memcpy(buffer, data + at, n);
        at += n;
        handedOut += n;
        piece = piece % 7 + 1;
        return ssize_t(n);
    }, limit);
    const auto detail = [&] { return bytesShown(data, size); };
    fuzz::check(handedOut <= limit, "the answer was read beyond its limit", detail);
    if (a.read == printhelper::Answer::Read::Whole) {
        fuzz::check(a.jobId >= 0, "a negative job number", detail);
        fuzz::check(a.paper.width == 0 || (a.paper.width >= 1270 && a.paper.width <= 508000 && a.paper.height >= 1270 &&
                                           a.paper.height <= 508000),
                    "a paper no page can have from the answer", detail);
    } else {
        fuzz::check(!a.ok() && a.jobId == 0 && a.printerName.empty() && !a.paper.known(),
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
