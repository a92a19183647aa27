#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// What the command line asks for: the window (no options), an answer on the terminal, or a
// note made without a window.
enum class Mode { Window, Help, Version, Excuse, List, Note };
// How the excuse is chosen: as Make Excuses does (the clock), or by the command line.
enum class Pick { Clock, Number, Seed, Today };

struct Options {
    Mode mode = Mode::Window;
    Pick pick = Pick::Clock;
    int number = 0;              // --number, 1 to 100
    unsigned long long seed = 0; // --seed
    // The note's names as the command line gives them (bytes in the locale's encoding).
    std::string forName, toName, fromName;
    std::string pdf; // --pdf, empty for --print
    bool print = false;
    bool speak = false; // --speak: the excuse said aloud, in the window or on the terminal
};

// A command line read: the options, or the sentence that says what is wrong with it.
struct Parsed {
    Options options;
    std::string error; // empty when the command line is right
    bool ok() const { return error.empty(); }
};

// Reads the command line. Options are long ones only, a value joined by '=' (--number=7); each
// may be given once.
Parsed parse(int argc, const char *const *argv);

// The largest seed: any 64-bit unsigned whole number is one.
inline constexpr unsigned long long kMaxSeed = ~0ULL;

// The excuse the options choose (1 to 100): --number, --seed, --today (the seed of the local
// date, YYYYMMDD as a number), else a pick after a reseed from the clock.
int chosenExcuse(const Options &o);
// The seed of the local date today: 3 January 2027 gives 20270103.
unsigned long long todaysSeed();

} // namespace cli
