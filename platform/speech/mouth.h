#pragma once
#include "voice.h"

#include <cstdint>
#include <vector>

namespace platform::speech {

// What the talking face shows while a text is said: a mouth picture for each stretch of sound,
// the two taking turns, and the shut mouth in the pauses.
enum class Mouth { Shut, A, B };

struct Cue {
    std::int64_t from = 0; // the first sample it is shown for
    Mouth mouth = Mouth::Shut;
};

// The cues over an utterance, in order, the first from sample 0; the last is the shut mouth at
// the end of the sound. A stretch is sound without a pause of 40 ms or more; it is split where a
// word starts and again where it runs longer than a quarter of a second, so the mouth keeps
// moving through a long word.
std::vector<Cue> mouthCues(const Utterance &u);
// The cue in force at sample `at`.
Mouth mouthAt(const std::vector<Cue> &cues, std::int64_t at);

} // namespace platform::speech
