#pragma once
#include <string>
#include <string_view>

namespace cli {

// The help the program gives for --help.
std::string_view helpText();

// Writes `text` whole to standard output. A reader that went away before the end (`| head`)
// ends it quietly, as having done what was wanted; any other error (a full disk, a closed
// standard output) is said on standard error. Returns the status to exit with: 0 or 1.
int writeOut(std::string_view text);

// Says on standard error, after "fibwright: ", what went wrong.
void complain(std::string_view sentence);
// The same for a wrong command line, with where to read how it goes; returns status 2.
int refuse(std::string_view sentence);

// One excuse as the balloon shows it, on a line of its own; all 100, numbered.
std::string excuseLine(int index);
std::string excuseList();

// Whether the locale's characters are UTF-8 (the "C" locale counts as UTF-8, as Qt takes it).
bool localeIsUtf8();
// A name of the command line in Unicode: from UTF-8, or where the locale is not UTF-8 from its
// encoding; false where the bytes are not valid text in it.
bool decodeName(std::string_view bytes, std::u32string &out);

struct Options;
// What is wrong with the note's names as text (empty: nothing): the first that cannot be read.
std::string namesProblem(const Options &o);

} // namespace cli
