/*
 * Centres a window by halving the space its outer size leaves on the screen.
 */
#include "centerform.h"

#include "platform/form.h"

namespace fib {

void CenterForm(platform::Form &w)
{
    const QSizeF screen = w.screenSizeTwips();
    const QSizeF outer = w.outerSizeTwips();
    const float left = float((screen.width() - outer.width()) / 2.0);
    const float top = float((screen.height() - outer.height()) / 2.0);
    w.moveTwips(left, top);
    // A guessed outer size would leave the window off-centre, so the move is repeated at its first
    // frame.
    if (w.outerSizeGuessed())
        w.setOnFirstFrame([&w] { CenterForm(w); });
}

} // namespace fib
