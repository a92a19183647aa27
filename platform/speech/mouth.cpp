/*
 * Turns the samples of an utterance into timed mouth pictures and finds the picture for a playing
 * position. soundStretches() picks out the loud parts, mouthCues() cuts each at its word starts
 * and again into near-equal pieces, and mouthAt() finds the cue by binary search, which needs the
 * list in ascending order. Nothing is kept between calls.
 */
#include "mouth.h"

#include <algorithm>
#include <cmath>

namespace platform::speech {
namespace {

// Sound is judged in windows of 10 ms; a window is sound when its RMS is above about -40 dBFS.
constexpr int kWindowsPerSecond = 100;
// 330 / 32768 is about 0.01, or -40 dB.
constexpr double kQuiet = 330.0;
constexpr int kShortestPauseMs = 40;
constexpr int kShortestSoundMs = 20;
constexpr int kLongestMouthMs = 250;

struct Span {
    std::int64_t from;
    std::int64_t to;
};

std::vector<Span> soundStretches(const Utterance &u, std::int64_t window)
{
    std::vector<Span> out;
    const auto n = std::int64_t(u.samples.size());
    for (std::int64_t w = 0; w < n; w += window) {
        const std::int64_t end = std::min(n, w + window);
        double sum = 0;
        for (std::int64_t i = w; i < end; ++i)
            sum += double(u.samples[size_t(i)]) * u.samples[size_t(i)];
        if (std::sqrt(sum / double(end - w)) <= kQuiet)
            continue;
        // At 22050 Hz a window is 220 samples and the limit 882, so four quiet windows (880) are
        // bridged and five (1100) are a pause.
        if (!out.empty() && w - out.back().to < std::int64_t(u.rate) * kShortestPauseMs / 1000)
            out.back().to = end;
        else
            out.push_back({w, end});
    }
    std::erase_if(out, [&](const Span &s) { return s.to - s.from < std::int64_t(u.rate) * kShortestSoundMs / 1000; });
    return out;
}

} // namespace

std::vector<Cue> mouthCues(const Utterance &u)
{
    std::vector<Cue> cues{{0, Mouth::Shut}};
    if (u.rate <= 0)
        return cues;
    const std::int64_t window = std::max<std::int64_t>(1, u.rate / kWindowsPerSecond);
    const std::int64_t longest = std::int64_t(u.rate) * kLongestMouthMs / 1000;
    Mouth next = Mouth::A;
    auto open = [&](std::int64_t at) {
        // A cue at the same sample would last no time, so the new one replaces it, as when sound
        // begins at sample 0.
        if (cues.back().from == at)
            cues.pop_back();
        cues.push_back({at, next});
        next = next == Mouth::A ? Mouth::B : Mouth::A;
    };
    for (const Span &s : soundStretches(u, window)) {
        std::vector<std::int64_t> starts{s.from};
        for (const std::int64_t w : u.words) {
            // Word starts within about 30 ms of either edge are passed over, as they would add a
            // very short cue.
            if (w > s.from + window * 3 && w < s.to - window * 3)
                starts.push_back(w);
        }
        starts.push_back(s.to);
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            const std::int64_t length = starts[i + 1] - starts[i];
            // Rounds up: 600 ms gives 3 pieces of 200 ms.
            const std::int64_t pieces = (length + longest - 1) / longest;
            for (std::int64_t k = 0; k < pieces; ++k)
                open(starts[i] + length * k / pieces);
        }
        cues.push_back({s.to, Mouth::Shut});
    }
    return cues;
}

Mouth mouthAt(const std::vector<Cue> &cues, std::int64_t at)
{
    const auto after =
        std::upper_bound(cues.begin(), cues.end(), at, [](std::int64_t a, const Cue &c) { return a < c.from; });
    return after == cues.begin() ? Mouth::Shut : std::prev(after)->mouth;
}

} // namespace platform::speech
