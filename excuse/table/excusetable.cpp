/*
 * Turns one draw from a freshly reseeded generator into an excuse's index.
 */
#include "excusetable.h"

#include "platform/random/rnd.h"

#include <cmath>

namespace fib {

int pickIndex(float r)
{
    // A draw of 0 gives index 1, and 0.5 gives 50 + 1 = 51.
    const float product = r * float(kExcuseUpperBound);
    const float whole = std::floor(product) + 1.0f;
    return int(whole);
}

int pickExcuseIndex()
{
    platform::randomize();
    return pickIndex(platform::rnd());
}

int pickExcuseIndexWith(unsigned long long seed)
{
    platform::randomizeWith(seed);
    return pickIndex(platform::rnd());
}

} // namespace fib
