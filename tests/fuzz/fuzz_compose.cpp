// The note's text on arbitrary names and excuses, composed by the pieces the Yes handler uses in
// its steps and in their order: whom the note excuses and to whom it goes, each followed by a
// comma; the heading, from whose desk, upper-cased; the excuse between a grave accent and an
// apostrophe; the signature, the desk's name as typed.
// Input: up to four fields separated by 0xFF, read as UTF-8: whom the note excuses, to whom it
// goes, from whose desk, the excuse (the seeds of fuzz_note). The whole input read as UTF-16
// is upper-cased as a name too, to reach what UTF-8 cannot carry (a lone surrogate).
#include "fuzzsupport.h"

#include "note/frmexcuseinfo.h"

#include <cstring>

namespace {

// A copy that shares no data with `s`, to compare against after `s` has been through the steps.
QString deepCopy(const QString &s) { return QString(s.constData(), s.size()); }

void checkAddressed(const QString &name, const QString &caption, const char *what)
{
    const bool ok = name.isEmpty() ? caption.isEmpty()
                                   : caption.size() == name.size() + 1 && caption.startsWith(name) &&
                                         caption.back() == QLatin1Char(',');
    fuzz::check(ok, what,
                [&] { return QStringLiteral("name %1, caption %2").arg(fuzz::shown(name), fuzz::shown(caption)); });
}

void checkHeading(const QString &desk)
{
    const QString typed = deepCopy(desk);
    QString txtDesk = desk;
    const QString SavedDesk = txtDesk;
    txtDesk = fib::upperCased(txtDesk);
    const QString lblDeskOf = txtDesk;
    txtDesk = SavedDesk;
    const QString lblSincerely = txtDesk;
    const auto detail = [&] {
        return QStringLiteral("desk %1, heading %2, signature %3")
            .arg(fuzz::shown(typed), fuzz::shown(lblDeskOf), fuzz::shown(lblSincerely));
    };
    fuzz::check(fib::upperCased(lblDeskOf) == lblDeskOf, "upper-casing the heading again changes it", detail);
    fuzz::check(desk == typed && txtDesk == typed, "the desk's name not restored exactly", detail);
    fuzz::check(lblSincerely == typed, "the signature is not the desk's name as typed", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<QString> parts = fuzz::fields(data, size, false);
    if (parts.size() > 4) {
        // The excuse is the rest, 0xFF bytes and all, as fuzz_note reads it.
        const uint8_t *rest = data;
        for (int n = 0; n < 3; ++n)
            rest = static_cast<const uint8_t *>(std::memchr(rest, 0xFF, data + size - rest)) + 1;
        parts.resize(3);
        parts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(rest), data + size - rest));
    }
    parts.resize(4);
    const QString &whoFrom = parts[0], &to = parts[1], &desk = parts[2], &excuse = parts[3];

    checkAddressed(to, fib::withComma(to), "lblTo");
    checkAddressed(whoFrom, fib::withComma(whoFrom), "lblFrom");
    checkHeading(desk);
    const QString lblReason = fib::quoted(excuse);
    fuzz::check(lblReason.size() == excuse.size() + 2 && lblReason.front() == QLatin1Char('`') &&
                    lblReason.back() == QLatin1Char('\'') && lblReason.mid(1, excuse.size()) == excuse,
                "lblReason is not the excuse quoted", [&] { return fuzz::shown(lblReason); });
    checkHeading(fuzz::decoded(data, data + size, true));
    return 0;
}
