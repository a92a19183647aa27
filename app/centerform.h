#pragma once

namespace platform {
class Form;
}

namespace fib {

// Moves a window so that its outer rectangle (frame, title bar and menu bar included) is
// centred on the screen. Not clamped: a window larger than the screen gets a negative left/top.
void CenterForm(platform::Form &w);

} // namespace fib
