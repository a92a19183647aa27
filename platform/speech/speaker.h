#pragma once
#include "voice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::speech {

// The program's voice, when it is to speak: the speech module is loaded on first use. When the
// voice cannot speak (no module or engine, no sound server or device, muted, a server that goes
// away), that is said once on standard error and the program goes on silent.
class Speaker {
public:
    Speaker();
    Speaker(const Speaker &) = delete;
    Speaker &operator=(const Speaker &) = delete;
    ~Speaker();

    // Starts saying a UTF-8 text; the utterance being played, or null when the text is not said:
    // a screen reader says it, or the voice cannot.
    const Utterance *start(const std::string &text);
    // Samples of it heard so far; -1 once the sound has failed or was stopped.
    std::int64_t heard();
    // Ends the sound at once.
    void stop();
    bool speaking() const { return speaking_; }
    // Whether the voice has given up (it stays silent for the rest of the run).
    bool silent() const { return silent_; }

private:
    Voice *voice();
    void giveUp(const std::string &why);

    std::unique_ptr<Voice> voice_;
    bool loaded_ = false;
    bool silent_ = false;
    bool speaking_ = false;
    Utterance said_;
};

// Says a UTF-8 text and returns once it has been heard, or at once when it cannot be said; for a
// program without windows.
void sayAloud(const std::string &text);

} // namespace platform::speech
