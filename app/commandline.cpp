/*
 * Answers the command line before the program starts, so that help, version and mistakes cost no
 * window. answerCommandLine goes through the arguments once, then either hands one text to
 * answer() or returns nothing so that the program runs. speakRequested reads the same arguments
 * separately and checks none of them, so a wrong one is only reported by answerCommandLine.
 */
#include "commandline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fib {

namespace {
constexpr const char *kHelp = "Usage: fibwright [--speak | --help | --version]\n"
                              "An excuse generator: a cartoon face with a speech balloon says one of 100 excuses,\n"
                              "which can be printed as a note. It takes no other options and no arguments.\n"
                              "\n"
                              "  --speak    say each excuse aloud, the face talking while it is heard (with a\n"
                              "             screen reader running, the reader says it and the face only talks)\n"
                              "  --help     show this help and exit\n"
                              "  --version  show the version and exit\n"
                              "\n"
                              "It needs an X11 display (XWayland under Wayland). See fibwright(6).\n";

// Writes the answer; a full disk or a closed pipe is a failure, not an answer given.
int answer(const char *text)
{
    // The flush is part of the test because stdout is buffered: fputs can succeed and the write
    // fail only when the buffer goes out.
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    if (written)
        return 0;
    std::fprintf(stderr, "fibwright: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}
} // namespace

std::optional<int> answerCommandLine(int argc, const char *const *argv)
{
    bool help = false;
    bool answered = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--speak") == 0)
            continue;
        // An answer is only noted here and printed after the loop, so a wrong argument further on
        // still gives status 2 with nothing on standard output.
        answered = true;
        if (std::strcmp(argv[i], "--help") == 0) {
            // Help wins over version in either order: "--version --help" prints the help.
            help = true;
        } else if (std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "fibwright: %s '%s'\nTry 'fibwright --help' for more information.\n",
                         argv[i][0] == '-' ? "unknown option" : "unexpected argument", argv[i]);
            return 2;
        }
    }
    if (!answered)
        return std::nullopt;
    return answer(help ? kHelp : "fibwright " FIB_VERSION "\n");
}

bool speakRequested(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--speak") == 0)
            return true;
    }
    return false;
}

} // namespace fib
