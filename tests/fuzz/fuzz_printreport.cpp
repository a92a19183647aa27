// What the program reads of its print helper's report: arbitrary bytes fed to the reader in
// pieces of every size, as a pipe gives them. Whatever comes, the reader stays within its limits,
// and what it takes as a finished print is one a print can be.
#include "fuzzsupport.h"

#include "platform/print/printreport.h"

namespace {
QString bytesShown(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex(' '));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using platform::printhelper::Report;
    using platform::printhelper::Stage;
    platform::printhelper::ReportReader reader;
    size_t at = 0, piece = 1;
    while (at < size) {
        const size_t n = std::min(size - at, piece);
        reader.feed(QByteArrayView(reinterpret_cast<const char *>(data) + at, qsizetype(n)));
        at += n;
        piece = piece % 13 + 1;
    }
    reader.finish();
    const Report &r = reader.report();
    const auto detail = [&] { return bytesShown(data, size); };
    if (!r.fault.isEmpty())
        return 0;
    fuzz::check(r.papers.size() <= 4, "more papers than a print has", detail);
    fuzz::check(!r.wantsPage || r.stage >= Stage::Answer, "the page asked for before the server answered", detail);
    if (r.end == Report::End::Done)
        fuzz::check(r.jobId > 0 && !r.destination.trimmed().isEmpty() && r.stage == Stage::Page && !r.server.isEmpty(),
                    "a print done without a job, a destination or its page", detail);
    else
        fuzz::check(r.jobId == 0 && r.destination.isEmpty(), "a job taken from a print not done", detail);
    if (r.end == Report::End::Failed)
        fuzz::check(!r.problem.trimmed().isEmpty(), "a failure without a reason", detail);
    for (const QString &words : {r.server, r.problem, r.destination})
        fuzz::check(
            std::none_of(words.cbegin(), words.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }),
            "a control character in words to be shown", [&] { return fuzz::shown(words); });
    return 0;
}
