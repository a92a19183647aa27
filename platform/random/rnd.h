#pragma once

namespace platform {

// The program's one pseudo-random generator: values uniform in [0, 1) as 32-bit floats.
void randomize(); // reseed from the clock (nanoseconds)
float rnd();
// Reseed with a given value; for reproducible runs.
void randomizeWith(unsigned long long seed);

} // namespace platform
