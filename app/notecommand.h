#pragma once

namespace cli {
struct Options;
}

namespace fib {

// The note of the command line (--note): the dialog's fields filled from --for, --to and
// --from, the excuse chosen as the options say in the balloon, Yes, and the note's page saved
// as PDF (--pdf) or printed (--print) as Ctrl+S and Hi do; all of it offscreen, with no display.
// Returns the status to exit with: 0 done, 1 the file or the printer failed, 2 a name the
// dialog would not take.
int runNoteCommand(const cli::Options &o, char *program);

} // namespace fib
