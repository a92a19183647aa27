#pragma once
#include "platform/centring.h"

namespace fib {

// Centres a window on the screen by its outer size: the centring every window of the program
// uses (the window system's own, see platform/centring.h).
inline void CenterForm(platform::Form &w) { platform::centreOnScreen(w); }

} // namespace fib
