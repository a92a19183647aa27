#pragma once
#include "platform/controls/form.h"
#include "platform/placement/centring.h"

namespace fib {

// Centres a window on the screen by its outer size (platform/placement/centring.h). Where the
// compositor places every window (Wayland), centring is the compositor's.
inline void CenterForm(platform::Form &w)
{
    if (platform::windowsPlaceable())
        platform::centreOnScreen(w, w.frameKind());
}

} // namespace fib
