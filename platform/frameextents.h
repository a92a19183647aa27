#pragma once
#include <QMargins>
#include <optional>

class QWidget;

namespace platform {

// The frame the window manager will put around a not yet mapped top-level window, learnt by
// asking the window manager (EWMH _NET_REQUEST_FRAME_EXTENTS). Empty when the platform already
// knows the frame, when there is no window manager, or when it does not answer in time.
std::optional<QMargins> requestFrameExtents(QWidget *window);

} // namespace platform
