/*
 * Holds what the command line says to the terminal and how it reads names from it. Answers are
 * built as whole strings and leave through writeOut, errors through complain or refuse; the
 * returned ints are exit statuses. Both outputs use write() directly, with no stdio buffer to
 * flush. Names arrive as bytes, and decodeName picks the decoder by the locale, which localeIsUtf8
 * first sets from the environment.
 */
#include "terminal.h"

#include "options.h"

#include "excuse/table/excusetable.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <unistd.h>

namespace cli {

// A view of a string literal, so it stays valid for the whole run. The 100 excuses and the largest
// seed are written out here and have to be changed by hand along with kExcuseUpperBound and
// kMaxSeed.
std::string_view helpText()
{
    return "Usage: fibwright [--speak]\n"
           "   or: fibwright --excuse [--number=N | --seed=S | --today] [--speak]\n"
           "   or: fibwright --list\n"
           "   or: fibwright --note [--for=NAME] [--to=NAME] [--from=NAME]\n"
           "                        [--number=N | --seed=S | --today] (--pdf=FILE | --print)\n"
           "An excuse generator. Without options it opens its window: a cartoon face with a\n"
           "speech balloon says one of 100 excuses, which can be printed as a note.\n"
           "\n"
           "  --excuse       print one excuse, picked as Make Excuses picks it\n"
           "  --list         print all 100 excuses, numbered\n"
           "  --number=N     excuse number N, 1 to 100\n"
           "  --seed=S       pick with the generator seeded with S (0 to 18446744073709551615):\n"
           "                 the same S gives the same excuse on every machine\n"
           "  --today        pick with the seed of the local date (YYYYMMDD): one excuse a day\n"
           "  --note         make the note of the excuse, without a window\n"
           "  --for=NAME     whom the note excuses\n"
           "  --to=NAME      to whom the note goes\n"
           "  --from=NAME    from whose desk it comes (at most 20 characters each, one line)\n"
           "  --pdf=FILE     write the note's page to FILE as PDF\n"
           "  --print        print the note on the default printer (or LPDEST, PRINTER)\n"
           "  --speak        say each excuse aloud, the face talking while it is heard (with\n"
           "                 --excuse, the excuse printed is said); with a screen reader running,\n"
           "                 the reader says it and the face only talks\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Exit status: 0 done, 1 the printer or the file failed, 2 a wrong command line.\n"
           "The window needs a graphical desktop: X11, or Wayland (natively with Qt's Wayland\n"
           "plugin, or through XWayland); the other uses need no display. See fibwright(6).\n";
}

int writeOut(std::string_view text)
{
    // A reader that went away is seen as EPIPE rather than as a signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    // write() may take only part of the text, so what it took is cut from the front and the rest
    // is tried again.
    while (!text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        // A signal came before anything was written; nothing is lost by trying again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            return 0;
        // A return of 0 sets no errno, so EIO stands in for it. Treating 0 as a failure also keeps
        // the loop from turning for ever without progress.
        if (n <= 0) {
            complain(std::string("cannot write to standard output: ") + std::strerror(n < 0 ? errno : EIO));
            return 1;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void complain(std::string_view sentence)
{
    // Built whole first, so that the line goes out in a single write() instead of in pieces.
    const std::string line = "fibwright: " + std::string(sentence) + "\n";
    // Nothing more can be said where standard error cannot be written either.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

int refuse(std::string_view sentence)
{
    // The hint goes on a second line, which has no "fibwright: " before it.
    complain(std::string(sentence) + "\nTry 'fibwright --help' for more information.");
    return 2;
}

std::string excuseLine(int index) { return std::string(fib::excuseText(index)) + "\n"; }

std::string excuseList()
{
    std::string list;
    for (int i = 1; i <= fib::kExcuseUpperBound; ++i) {
        const std::string number = std::to_string(i);
        // Pads the number to three places, so that the texts line up: "  1. ", " 10. ", "100. ". A
        // number of four digits would make the unsigned subtraction wrap.
        list += std::string(3 - number.size(), ' ') + number + ". " + excuseLine(i);
    }
    return list;
}

bool localeIsUtf8()
{
    // A C program starts in the "C" locale, so without this call nl_langinfo would not answer for
    // the user's. mbrtowc in decodeLocale depends on it as well.
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = ::nl_langinfo(CODESET);
    // ANSI_X3.4-1968 is glibc's name for the ASCII of the "C" locale.
    return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
}

namespace {
// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool decodeUtf8(std::string_view bytes, std::u32string &out)
{
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The leading byte tells the length; 0 marks one that cannot begin a character, such as a
        // stray continuation byte.
        const int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size())
            return false;
        // Keeps the payload bits of the leading byte. For C3 A9, 0xC3 & 0x1F is 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The least code point that needs each length, indexed by the length, so entry 0 is only
        // filler. C0 80 decodes to 0, below 0x80, and is refused as overlong.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool decodeLocale(std::string_view bytes, std::u32string &out)
{
    out.clear();
    // Zeroed, it is the initial state; it is kept across the loop because some encodings carry a
    // shift from one character to the next.
    std::mbstate_t state{};
    for (std::size_t i = 0; i < bytes.size();) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
        // -1 is an invalid sequence and -2 one cut off by the end of the name. 0 is a null
        // character, which would not move `i` on.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0)
            return false;
        out.push_back(static_cast<char32_t>(c));
        i += n;
    }
    return true;
}
} // namespace

bool decodeName(std::string_view bytes, std::u32string &out)
{
    // localeIsUtf8 has to run first, as it also sets the locale that decodeLocale reads by.
    return localeIsUtf8() ? decodeUtf8(bytes, out) : decodeLocale(bytes, out);
}

std::string namesProblem(const Options &o)
{
    const std::pair<const char *, const std::string *> names[] = {
        {"--for", &o.forName}, {"--to", &o.toName}, {"--from", &o.fromName}};
    std::u32string text;
    // A name that was not given is empty and decodes without error, so it needs no case of its
    // own. The decoded text is thrown away; only success counts.
    for (const auto &[option, bytes] : names)
        if (!decodeName(*bytes, text))
            return std::string("the name of ") + option + " is not valid " +
                   (localeIsUtf8() ? std::string("UTF-8")
                                   : "text in the locale's encoding (" + std::string(::nl_langinfo(CODESET)) + ")");
    return {};
}

} // namespace cli
