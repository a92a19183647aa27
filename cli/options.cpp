/*
 * Turns the command line into an Options or one sentence of error, and later the options into an
 * excuse's index. parse hands each argument to Reader::read, which looks it up in kOptions,
 * refuses a bad form or a repeat, and has take store the value. Only when the last argument is
 * read does check judge how the options go together, so the order they are typed in does not
 * change what is accepted. The first failure ends the work and leaves in Parsed whatever was
 * stored by then, so ok() has to be asked before the options are used. chosenExcuse relies on
 * options that passed.
 */
#include "options.h"

#include "excuse/table/excusetable.h"

#include <array>
#include <charconv>
#include <ctime>
#include <vector>

namespace cli {
namespace {

// Kept in the same order as kOptions: read marks an option in `seen` by its place in the table,
// while has() looks it up by its Id. A new option goes to the same place in both, or has() answers
// for another option.
enum class Id { Help, Version, Excuse, List, Note, Number, Seed, Today, For, To, From, Pdf, Print, Speak };

struct Option {
    std::string_view name;
    Id id;
    std::string_view value = {}; // what the value stands for; empty for an option without one
};

constexpr std::array<Option, 14> kOptions{{
    {"--help", Id::Help},
    {"--version", Id::Version},
    {"--excuse", Id::Excuse},
    {"--list", Id::List},
    {"--note", Id::Note},
    {"--number", Id::Number, "N"},
    {"--seed", Id::Seed, "S"},
    {"--today", Id::Today},
    {"--for", Id::For, "NAME"},
    {"--to", Id::To, "NAME"},
    {"--from", Id::From, "NAME"},
    {"--pdf", Id::Pdf, "FILE"},
    {"--print", Id::Print},
    {"--speak", Id::Speak},
}};

// The options that set a mode of their own; two of them exclude each other in check. Mode::Window
// has no option, being what is left when none of these is given.
constexpr bool isMode(Id id)
{
    return id == Id::Help || id == Id::Version || id == Id::Excuse || id == Id::List || id == Id::Note;
}

std::string quotedArgument(std::string_view s) { return "'" + std::string(s) + "'"; }

// A whole number written in decimal digits alone, within `max`.
std::optional<unsigned long long> wholeNumber(std::string_view text, unsigned long long max)
{
    unsigned long long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Emptiness is tested first, as front() needs a character. from_chars stops at the first
    // non-digit, so "7x" is caught by `end` falling short, and a number too big for 64 bits comes
    // back as an error instead of wrapping. Leading zeros pass: "007" is 7.
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() ||
        end != text.data() + text.size() || n > max)
        return std::nullopt;
    return n;
}

struct Reader {
    Parsed parsed;
    // Points into kOptions, which lives as long as the program. A repeated option is refused
    // before it is added, so `count` cannot pass the size of the array.
    std::array<const Option *, kOptions.size()> given{}; // in the order they were given
    std::size_t count = 0;
    std::array<bool, kOptions.size()> seen{};

    // Returns false in every case, so that a caller can store the sentence and give up in one
    // return statement.
    bool fail(std::string sentence)
    {
        parsed.error = std::move(sentence);
        return false;
    }

    bool has(Id id) const { return seen[static_cast<std::size_t>(id)]; }

    // The first option given of `ids`, after `after` (none: from the start).
    const Option *firstOf(std::initializer_list<Id> ids, const Option *after = nullptr) const
    {
        // The scan starts from the front again and merely passes over `after`. Since check hands
        // back the first match, the result is the second one typed: for --seed=3 --today, first
        // --seed, then --today.
        for (std::size_t i = 0; i < count; ++i)
            for (Id id : ids)
                if (given[i]->id == id && given[i] != after)
                    return given[i];
        return nullptr;
    }

    bool take(const Option &option, std::string_view value)
    {
        Options &o = parsed.options;
        // A later mode or pick simply overwrites an earlier one here; check refuses such pairs
        // afterwards from `given`, which still holds both.
        switch (option.id) {
        case Id::Number:
            // wholeNumber keeps the upper bound and the test here the lower one, so 0 and 101 both
            // fail. chosenExcuse returns this number without another test.
            if (const auto n = wholeNumber(value, fib::kExcuseUpperBound); n && *n >= 1) {
                o.number = static_cast<int>(*n);
                o.pick = Pick::Number;
                return true;
            }
            return fail("--number takes an excuse's number, a whole number from 1 to 100, not " +
                        quotedArgument(value));
        case Id::Seed:
            if (const auto s = wholeNumber(value, kMaxSeed)) {
                o.seed = *s;
                o.pick = Pick::Seed;
                return true;
            }
            return fail("--seed takes a whole number from 0 to " + std::to_string(kMaxSeed) + ", not " +
                        quotedArgument(value));
        case Id::Today:
            o.pick = Pick::Today;
            return true;
        case Id::For:
            o.forName = value;
            return true;
        case Id::To:
            o.toName = value;
            return true;
        case Id::From:
            o.fromName = value;
            return true;
        case Id::Pdf:
            o.pdf = value;
            return true;
        case Id::Print:
            o.print = true;
            return true;
        case Id::Speak:
            o.speak = true;
            return true;
        case Id::Help:
            o.mode = Mode::Help;
            return true;
        case Id::Version:
            o.mode = Mode::Version;
            return true;
        case Id::Excuse:
            o.mode = Mode::Excuse;
            return true;
        case Id::List:
            o.mode = Mode::List;
            return true;
        case Id::Note:
            o.mode = Mode::Note;
            return true;
        }
        return true;
    }

    bool read(std::string_view arg)
    {
        if (!arg.starts_with("-"))
            return fail("unexpected argument " + quotedArgument(arg));
        const std::size_t equals = arg.find('=');
        // Cut at the first '=', so a value may hold more of them: --pdf=a=b.pdf names the file
        // a=b.pdf. Without any '=', find gives npos and the whole argument is the name.
        const std::string_view name = arg.substr(0, equals);
        const Option *option = nullptr;
        for (const Option &s : kOptions)
            if (s.name == name)
                option = &s;
        if (!option)
            return fail("unknown option " + quotedArgument(name));
        // The option as it should be typed, such as --pdf=FILE, for the two sentences about a
        // value that is absent or empty.
        const std::string form = std::string(option->name) + "=" + std::string(option->value);
        if (option->value.empty() && equals != std::string_view::npos)
            return fail("option " + quotedArgument(name) + " takes no value");
        if (!option->value.empty() && equals == std::string_view::npos)
            return fail("option " + quotedArgument(name) + " needs a value: " + form);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        if (!option->value.empty() && value.empty())
            return fail("option " + quotedArgument(name) + " has an empty value: " + form);
        const auto index = static_cast<std::size_t>(option - kOptions.data());
        // Tested before anything is stored, so a repeat fails even when it gives the same value
        // again.
        if (seen[index])
            return fail("option " + quotedArgument(name) + " is given twice");
        seen[index] = true;
        given[count++] = option;
        return take(*option, value);
    }

    // How the options given go together.
    bool check()
    {
        Options &o = parsed.options;
        // --help and --version together give the help, as before.
        if (has(Id::Help))
            o.mode = Mode::Help;
        // In the order typed, so the sentence names the two as the user wrote them: --list
        // --excuse gives "--list and --excuse cannot be used together". --version beside --help is
        // left out, which lets that pair through.
        std::vector<const Option *> modes;
        for (std::size_t i = 0; i < count; ++i)
            if (isMode(given[i]->id) && !(given[i]->id == Id::Version && has(Id::Help)))
                modes.push_back(given[i]);
        if (modes.size() > 1)
            return fail(std::string(modes[0]->name) + " and " + std::string(modes[1]->name) +
                        " cannot be used together");
        const Option *pick = firstOf({Id::Number, Id::Seed, Id::Today});
        if (pick) {
            if (const Option *other = firstOf({Id::Number, Id::Seed, Id::Today}, pick))
                return fail(std::string(pick->name) + " and " + std::string(other->name) +
                            " both choose the excuse: give one of them");
            // The mode is settled by now, so --seed=3 alone, which leaves Mode::Window, is refused
            // here, and so is --help --seed=3.
            if (o.mode != Mode::Excuse && o.mode != Mode::Note)
                return fail(std::string(pick->name) + " needs --excuse or --note");
        }
        if (const Option *noteOption = firstOf({Id::For, Id::To, Id::From, Id::Pdf, Id::Print});
            noteOption && o.mode != Mode::Note)
            return fail(std::string(noteOption->name) + " needs --note");
        // In effect this refuses --speak with --list and with --note.
        if (o.speak && o.mode != Mode::Window && o.mode != Mode::Excuse && o.mode != Mode::Help &&
            o.mode != Mode::Version)
            return fail("--speak goes with the window or --excuse");
        // A note goes to exactly one place. read has already refused an empty value, so --pdf
        // given means that o.pdf names a file.
        if (o.mode == Mode::Note) {
            if (has(Id::Pdf) && has(Id::Print))
                return fail("--pdf and --print cannot be used together");
            if (!has(Id::Pdf) && !has(Id::Print))
                return fail("--note needs --pdf=FILE or --print");
        }
        return true;
    }
};

} // namespace

Parsed parse(int argc, const char *const *argv)
{
    Reader r;
    // Starts at 1 because argv[0] is the program's own name. Only the first bad argument is
    // reported.
    for (int i = 1; i < argc; ++i)
        if (!r.read(argv[i]))
            return r.parsed;
    // The result can be dropped, as a failure has already left its sentence in r.parsed.error.
    r.check();
    return r.parsed;
}

unsigned long long todaysSeed()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 31 December 2026 is held as 126, 11 and 31,
    // giving 20260000 + 1200 + 31 = 20261231.
    return static_cast<unsigned long long>(local.tm_year + 1900) * 10000 +
           static_cast<unsigned long long>(local.tm_mon + 1) * 100 + static_cast<unsigned long long>(local.tm_mday);
}

// Each call with a pick other than Number reseeds the generator. With Pick::Clock two calls may
// differ, so a caller that needs the excuse twice should keep the index.
int chosenExcuse(const Options &o)
{
    switch (o.pick) {
    case Pick::Number:
        return o.number;
    case Pick::Seed:
        return fib::pickExcuseIndexWith(o.seed);
    case Pick::Today:
        return fib::pickExcuseIndexWith(todaysSeed());
    case Pick::Clock:
        break;
    }
    return fib::pickExcuseIndex();
}

} // namespace cli
