#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the speech module (loaded with dlopen only when the program is to speak) offers: the
// engine's synthesis of a text, and playing it through the desktop's sound server while telling
// how much of it has been heard. Only standard types cross, so that the module's libraries stay
// out of every other part of the program.
namespace platform::speech {

// A text as the engine says it: mono 16-bit samples, and where each word starts.
struct Utterance {
    int rate = 0; // samples a second
    std::vector<std::int16_t> samples;
    std::vector<std::int64_t> words; // the first sample of each word
};

class Voice {
public:
    Voice() = default;
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;
    virtual ~Voice() = default;

    // Whether a screen reader runs on the desktop (the accessibility bus says so); it says each
    // new excuse itself, so the program does not say it a second time.
    virtual bool screenReaderActive() = 0;
    // The engine's synthesis of a UTF-8 text; false, with problem() telling why, when it failed.
    virtual bool synthesise(const std::string &text, Utterance &out) = 0;
    // Starts playing; false, with problem(), when the sound server cannot play it (none reached,
    // muted, no device, the stream refused).
    virtual bool play(const Utterance &u) = 0;
    // How many samples of what play() started have been heard: the sound server's playing
    // position. -1 once the sound has failed (problem() says why); the utterance's length once
    // all of it was heard.
    virtual std::int64_t heard() = 0;
    // Ends the sound at once.
    virtual void stop() = 0;
    virtual std::string problem() const = 0;
};

} // namespace platform::speech

// The module's one entry point: a new voice, or null with *problem telling why.
extern "C" {
using FibSpeechOpen = platform::speech::Voice *(const char **problem);
}
