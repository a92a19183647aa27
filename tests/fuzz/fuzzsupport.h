#pragma once
// What the fuzz targets that need no widgets share: the offscreen application that font metrics
// need, the reading of an input into fields, and the report of a failed check.
#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

// A string as C++ would write it, so that blanks, controls and marks show in a report.
inline QString shown(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

// Stops the run with what broke, so that libFuzzer keeps the input as crash-<hash>.
[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "check failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

// `detail` makes the report, only when the check fails: building it for every input would cost
// more than the code under test.
template <class Detail>
void check(bool ok, const char *what, Detail &&detail)
{
    if (!ok) [[unlikely]]
        fail(what, detail());
}

// Bytes read as UTF-8 or, to reach what UTF-8 cannot carry (a lone surrogate), as UTF-16
// little-endian.
inline QString decoded(const uint8_t *begin, const uint8_t *end, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char *>(begin), end - begin);
    QString s;
    s.reserve((end - begin) / 2);
    for (; end - begin >= 2; begin += 2)
        s.append(QChar(char16_t(begin[0] | begin[1] << 8)));
    return s;
}

// The fields of an input, separated by the byte 0xFF (never part of UTF-8).
inline std::vector<QString> fields(const uint8_t *data, size_t size, bool utf16)
{
    std::vector<QString> out;
    const uint8_t *begin = data, *end = data + size;
    for (const uint8_t *p = data; p != end; ++p) {
        if (*p == 0xFF) {
            out.push_back(decoded(begin, p, utf16));
            begin = p + 1;
        }
    }
    out.push_back(decoded(begin, end, utf16));
    return out;
}

// The offscreen platform at 96 DPI, as the suites run; created once, before the first input.
inline void startGuiApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    new QGuiApplication(*argc, *argv);
}

} // namespace fuzz
