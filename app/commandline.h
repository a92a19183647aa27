#pragma once
#include <optional>

namespace fib {

// The command line, read before anything else starts (no display is needed for it): --help and
// --version are answered on standard output with status 0; --speak runs the program with its
// voice; anything else, Qt's own options included, is refused on standard error with status 2. Returns the status to exit with, or nothing when the command
// line is empty and the program is to run.
std::optional<int> answerCommandLine(int argc, const char *const *argv);
// Whether the program is to say its excuses aloud (--speak).
bool speakRequested(int argc, const char *const *argv);

} // namespace fib
