#pragma once
#include "platform/controls/form.h"
#include "platform/placement/centring.h"

namespace fib {

// Centres a window on the screen by its outer size: the centring every window of the program
// uses (the window system's own, see platform/centring.h). Where the compositor places every
// window (Wayland), it is the compositor's to centre them.
inline void CenterForm(platform::Form &w)
{
    if (platform::windowsPlaceable())
        platform::centreOnScreen(w, w.frameKind());
}

} // namespace fib
