#include "rnd.h"

#include <chrono>
#include <random>

namespace platform {
namespace {
struct Generator {
    std::mt19937 engine;
    unsigned long long seed = 0;
};
Generator &generator()
{
    static Generator g;
    return g;
}
} // namespace

void randomizeWith(unsigned long long seed)
{
    generator().seed = seed;
    std::seed_seq seq{unsigned(seed), unsigned(seed >> 32)};
    generator().engine.seed(seq);
}

void randomize()
{
    // Nanoseconds: two requests a moment apart never share a seed.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    randomizeWith(static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

float rnd()
{
    // 24 random bits make every float of the form k / 2^24, so the result is below 1 exactly.
    return float(generator().engine() >> 8) * (1.0f / 16777216.0f);
}

unsigned long long lastSeed() { return generator().seed; }

} // namespace platform
