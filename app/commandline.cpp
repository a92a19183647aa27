/*
 * Goes through the arguments before answering, so a bad one refuses the line even when it follows
 * a valid --help.
 */
#include "commandline.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fib {

namespace {
constexpr const char *kHelp = "Usage: fibwright [--help | --version]\n"
                              "An excuse generator: a cartoon face with a speech balloon says one of 100 excuses,\n"
                              "which can be printed as a note. It takes no other options and no arguments.\n"
                              "\n"
                              "  --help     show this help and exit\n"
                              "  --version  show the version and exit\n"
                              "\n"
                              "It needs an X11 display (XWayland under Wayland). See fibwright(6).\n";

// Writes the answer; a full disk or a closed pipe is a failure, not an answer given.
int answer(const char *text)
{
    // Output is buffered, so a full disk may only show at the flush; without it the failure would
    // come after 0 had been returned.
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    if (written)
        return 0;
    std::fprintf(stderr, "fibwright: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}
} // namespace

std::optional<int> answerCommandLine(int argc, const char *const *argv)
{
    // Only --help is remembered: a non-empty line that passes the loop without it holds nothing
    // but --version. Given both, help wins in either order.
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            help = true;
        } else if (std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "fibwright: %s '%s'\nTry 'fibwright --help' for more information.\n",
                         argv[i][0] == '-' ? "unknown option" : "unexpected argument", argv[i]);
            return 2;
        }
    }
    // Tested after the loop, which does nothing for an empty line; an argc of 0 counts as empty
    // too.
    if (argc <= 1)
        return std::nullopt;
    return answer(help ? kHelp : "fibwright " FIB_VERSION "\n");
}

} // namespace fib
