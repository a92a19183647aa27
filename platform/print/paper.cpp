/*
 * Turns the name of a paper into a page size, and finds the name the system is set up with.
 * systemPaper() goes through the environment and the files in order, using readSmallFile() and
 * firstPaperWord() for the files, and hands the first name found to paperNamed(). That looks in a
 * fixed table first and works out written dimensions last.
 */
#include "paper.h"

#include <QFile>
#include <QSizeF>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The papers these names commonly stand for, with libpaper's sizes in points.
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

// The fuzzy match lets sizes with fractions meet Qt's whole points: 595.276 x 841.89 becomes the
// standard A4 of 595 x 842.
QPageSize pagePoints(double width, double height)
{
    return QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

std::optional<QPageSize> paperOfTable(QStringView name)
{
    for (const NamedPaper &p : kNamedPapers)
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            return pagePoints(p.width, p.height);
    return std::nullopt;
}

// "8.5x11in" or "210x297mm": the size a self-describing media name ends with.
std::optional<QPageSize> paperOfDimensions(QStringView dims)
{
    // Points for one unit of the name: "8.5x11in" gives 8.5 * 72 = 612 by 11 * 72 = 792.
    double perUnit = 0;
    if (dims.endsWith(u"in"))
        perUnit = 72.0;
    else if (dims.endsWith(u"mm"))
        perUnit = 72.0 / 25.4;
    else
        return std::nullopt;
    dims.chop(2);
    const qsizetype x = dims.indexOf(u'x');
    // Refuses a name without an 'x' and one with nothing before it. A second 'x' ends up in the
    // height, which then fails to convert.
    if (x <= 0)
        return std::nullopt;
    bool okW = false, okH = false;
    const double w = dims.left(x).toDouble(&okW), h = dims.mid(x + 1).toDouble(&okH);
    // Nothing smaller than a postage stamp or larger than a poster is paper for a note.
    const auto sensible = [](double pt) { return pt >= 36.0 && pt <= 14400.0; };
    if (!okW || !okH || !sensible(w * perUnit) || !sensible(h * perUnit))
        return std::nullopt;
    return pagePoints(w * perUnit, h * perUnit);
}

} // namespace

std::optional<QPageSize> paperNamed(QStringView name)
{
    name = name.trimmed();
    if (auto p = paperOfTable(name))
        return p;
    // A media name "class_name_dimensions": the name part where it is known, else the dimensions.
    const qsizetype first = name.indexOf(u'_'), last = name.lastIndexOf(u'_');
    // Two separate underscores are needed, the first with text before it. In "na_letter_8.5x11in"
    // they are at 2 and 9, so the middle part is the 6 characters of "letter".
    if (first <= 0 || last == first)
        return std::nullopt;
    if (auto p = paperOfTable(name.mid(first + 1, last - first - 1)))
        return p;
    return paperOfDimensions(name.mid(last + 1));
}

QByteArray readSmallFile(const QString &path, qsizetype limit)
{
    // Opened without waiting for a writer (a FIFO) and refused unless it is a plain file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray text;
    struct stat st{};
    // The check is made on the open descriptor, so it holds for the very file that is read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(limit);
        qsizetype got = 0;
        // A read may return less than asked, so it goes on to the end of the file or the limit. An
        // interrupted read is repeated; another error keeps what came before it.
        while (got < limit) {
            const ssize_t n = ::read(fd, text.data() + got, size_t(limit - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    return text;
}

QString firstPaperWord(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype hash = line.indexOf('#');
        // simplified() turns tabs and runs of blanks into single spaces, so a space is the only
        // separator to look for: "  a4 # default" gives "a4".
        const QByteArray words = (hash < 0 ? line : line.left(hash)).simplified();
        if (!words.isEmpty())
            return QString::fromUtf8(words.left(words.indexOf(' ') < 0 ? words.size() : words.indexOf(' ')));
    }
    return {};
}

QPageSize systemPaper()
{
    QString name = qEnvironmentVariable("PAPERSIZE").trimmed();
    if (name.isEmpty() && qEnvironmentVariableIsSet("PAPERCONF"))
        name = firstPaperWord(readSmallFile(qEnvironmentVariable("PAPERCONF")));
    if (name.isEmpty())
        name = firstPaperWord(readSmallFile(QStringLiteral("/etc/papersize")));
    // Only an empty name moves on to the next source; a name that is not known ends here, at A4.
    return paperNamed(name).value_or(QPageSize(QPageSize::A4));
}

} // namespace platform
