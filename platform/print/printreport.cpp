/*
 * Checks the helper's output line by line and builds a Report from it. feed() gathers bytes in
 * pending_ and hands each completed line to line(), which uses what report_ already holds (server,
 * stage, wantsPage, end) to decide whether that line may come now. finish() belongs after the last
 * feed(). The first fault stops further reading, but facts read before it stay in report_, so a
 * caller has to look at `fault` before believing `end`.
 */
#include "printreport.h"

#include <QStringDecoder>

#include <limits>

namespace platform::printhelper {
namespace {

// More than a report of a print ever needs: a few short lines and one sentence.
constexpr qsizetype kReportLimit = qsizetype{16} * 1024;
constexpr qsizetype kLineLimit = qsizetype{2} * 1024;
constexpr qsizetype kMostPapers = 4;

// A decimal number from 1 to `most`, written without sign, blank or leading zero.
int positive(QByteArrayView digits, int most)
{
    // Ten digits are as many as the largest int has, so the sum below cannot overflow 64 bits. 0
    // serves as the refusal, since no accepted number is 0.
    if (digits.isEmpty() || digits.size() > 10 || digits.front() == '0')
        return 0;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= most ? int(n) : 0;
}

// Words of the helper's: UTF-8, without control characters, not blank.
bool readable(QByteArrayView words, QString &out)
{
    if (words.isEmpty())
        return false;
    // Stateless makes a character cut off at the end an error instead of being held for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `out` is written even when the words are then refused.
    out = utf8(words);
    if (utf8.hasError() || out.trimmed().isEmpty())
        return false;
    return std::none_of(out.cbegin(), out.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool paperWord(QByteArrayView w)
{
    return !w.isEmpty() && w.size() <= 64 && std::all_of(w.begin(), w.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

} // namespace

void ReportReader::fail(const QString &why)
{
    if (report_.fault.isEmpty())
        report_.fault = why;
}

void ReportReader::feed(QByteArrayView bytes)
{
    if (!report_.fault.isEmpty())
        return;
    // Counted over all calls and tested before the bytes are kept, so pending_ never outgrows the
    // limit.
    total_ += bytes.size();
    if (total_ > kReportLimit)
        return fail(QStringLiteral("the report runs on beyond its limit"));
    pending_ += bytes;
    qsizetype at = 0;
    // After "server a\nsta", line() gets "server a" and `at` becomes 9, leaving "sta" for the next
    // call. The views point into pending_, so it is trimmed only after the loop.
    for (qsizetype end; report_.fault.isEmpty() && (end = pending_.indexOf('\n', at)) >= 0; at = end + 1)
        line(QByteArrayView(pending_).sliced(at, end - at));
    pending_.remove(0, at);
    if (pending_.size() > kLineLimit)
        fail(QStringLiteral("a line runs on beyond its limit"));
}

void ReportReader::finish()
{
    if (!pending_.isEmpty())
        fail(QStringLiteral("the last line is unfinished"));
}

void ReportReader::line(QByteArrayView l)
{
    if (l.size() > kLineLimit)
        return fail(QStringLiteral("a line runs on beyond its limit"));
    // The number is spelled out here, so a change of kProtocol has to be made in this text too.
    if (!report_.spoke) {
        if (l != QByteArrayView("fibwright-print 1"))
            return fail(QStringLiteral("the report does not start with its protocol"));
        report_.spoke = true;
        return;
    }
    if (report_.end != Report::End::None)
        return fail(QStringLiteral("a line after the end"));
    const qsizetype blank = l.indexOf(' ');
    const QByteArrayView kind = blank < 0 ? l : l.first(blank);
    const QByteArrayView rest = blank < 0 ? QByteArrayView() : l.sliced(blank + 1);
    const bool serverKnown = !report_.server.isEmpty();

    if (kind == "server") {
        if (serverKnown || !readable(rest, report_.server))
            return fail(QStringLiteral("a server line out of place or unreadable"));
    } else if (kind == "stage") {
        // Settings stands for an unknown word, as no line may name it. The comparison relies on
        // the order of the enum: a stage may be skipped, but not repeated or gone back to.
        const Stage s = rest == "connecting" ? Stage::Connecting
                        : rest == "answer"   ? Stage::Answer
                        : rest == "page"     ? Stage::Page
                                             : Stage::Settings;
        if (s == Stage::Settings || !serverKnown || s <= report_.stage)
            return fail(QStringLiteral("a stage unknown or out of order"));
        report_.stage = s;
    } else if (kind == "paper") {
        if (report_.stage != Stage::Answer || report_.wantsPage || report_.papers.size() >= kMostPapers)
            return fail(QStringLiteral("a paper out of place"));
        const QList<QByteArrayView> w = [&] {
            QList<QByteArrayView> parts;
            // `<=` lets a trailing blank yield an empty last word, so "name a4 " has three words
            // and is refused.
            for (qsizetype at = 0; at <= rest.size();) {
                qsizetype end = rest.indexOf(' ', at);
                if (end < 0)
                    end = rest.size();
                parts << rest.sliced(at, end - at);
                at = end + 1;
            }
            return parts;
        }();
        Paper p;
        const bool byName = w.size() == 2 && w[0] == "name" && paperWord(w[1]);
        const bool bySize = w.size() == 3 && w[0] == "size";
        if (byName)
            p.name = QString::fromLatin1(w[1]);
        // "size 21000 29700" is 210 x 297 mm.
        if (bySize) {
            p.width = positive(w[1], 999999);
            p.height = positive(w[2], 999999);
        }
        if (!byName && (!bySize || p.width == 0 || p.height == 0))
            return fail(QStringLiteral("a paper of no known form"));
        report_.papers << p;
    } else if (kind == "want" && rest == "page") {
        if (report_.stage != Stage::Answer || report_.wantsPage)
            return fail(QStringLiteral("the page asked for out of place"));
        report_.wantsPage = true;
    } else if (kind == "done") {
        // Only the first blank splits, so "done 42 Front Desk" is job 42 at "Front Desk".
        const qsizetype at = rest.indexOf(' ');
        const int job = at < 0 ? 0 : positive(rest.first(at), std::numeric_limits<int>::max());
        QString destination;
        if (report_.stage != Stage::Page || job == 0 || !readable(rest.sliced(at + 1), destination))
            return fail(QStringLiteral("a print done out of place or of no known form"));
        report_.jobId = job;
        report_.destination = destination;
        report_.end = Report::End::Done;
    } else if (kind == "failed") {
        // Unlike "done", a failure or "late" is taken at every stage.
        if (!readable(rest, report_.problem))
            return fail(QStringLiteral("a failure without a readable reason"));
        report_.end = Report::End::Failed;
    } else if (kind == "late" && blank < 0) {
        report_.end = Report::End::Late;
    } else {
        return fail(QStringLiteral("a line of no known kind"));
    }
}

} // namespace platform::printhelper
