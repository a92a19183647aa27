#include "rnd.h"

#include <chrono>
#include <random>

namespace platform {
namespace {
std::mt19937 &generator()
{
    static std::mt19937 engine;
    return engine;
}
} // namespace

void randomizeWith(unsigned long long seed)
{
    std::seed_seq seq{unsigned(seed), unsigned(seed >> 32)};
    generator().seed(seq);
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
    return float(generator()() >> 8) * (1.0f / 16777216.0f);
}

} // namespace platform
