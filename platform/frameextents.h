#pragma once
#include <QByteArray>
#include <QMargins>
#include <optional>

class QWidget;

namespace platform {

// Both in device pixels, as the window manager gives them (at a device pixel ratio of 2 a 1-px
// frame edge is half a layout pixel).

// The frame the window manager will put around a not yet mapped (or withdrawn) top-level window,
// learnt by asking the window manager (EWMH _NET_REQUEST_FRAME_EXTENTS). Empty when the platform already
// knows the frame, when there is no window manager, or when it does not answer in time.
std::optional<QMargins> requestFrameExtents(QWidget *window);

// The frame the window manager has put around a window (_NET_FRAME_EXTENTS), if it says.
std::optional<QMargins> frameExtents(QWidget *window);

// What one native event (as a QAbstractNativeEventFilter sees it) tells of the frame the window
// manager has just put around `window`: the window's _NET_FRAME_EXTENTS when they are set, or,
// when the window is mapped and the window manager does not announce _NET_FRAME_EXTENTS at all,
// its frame window (the outermost window above it, border included). Nothing for other events.
std::optional<QMargins> frameFromEvent(QWidget *window, const QByteArray &eventType, void *message);

} // namespace platform
