#pragma once
#include <QByteArray>
#include <QMargins>
#include <chrono>
#include <optional>

class QWidget;

namespace platform {

// Both in device pixels, as the window manager gives them (at a device pixel ratio of 2 a 1-px
// frame edge is half a layout pixel).

// The frame the window manager will put around a not yet mapped (or withdrawn) top-level window,
// learnt by asking the window manager (EWMH _NET_REQUEST_FRAME_EXTENTS). Empty when the platform already
// knows the frame, when there is no window manager, or when it does not answer in time.
std::optional<QMargins> requestFrameExtents(QWidget *window);

// The same in two halves, so that the program can go on while the answer travels: the request
// (false where the window manager does not take it), and its answer, waited for until deadline.
// A window manager answers within a few milliseconds; the wait gives up half a second after the
// request went out.
inline constexpr std::chrono::milliseconds kFrameAnswerWait{500};
bool sendFrameRequest(QWidget *window);
std::optional<QMargins> frameAnswer(QWidget *window, std::chrono::steady_clock::time_point deadline);

// The frame the window manager has put around a window (_NET_FRAME_EXTENTS), if it says.
std::optional<QMargins> frameExtents(QWidget *window);

// What one native event (as a QAbstractNativeEventFilter sees it) tells of the frame the window
// manager has just put around `window`: the window's _NET_FRAME_EXTENTS when they are set, or,
// when the window is mapped and the window manager does not announce _NET_FRAME_EXTENTS at all,
// its frame window (the outermost window above it, border included). Nothing for other events.
std::optional<QMargins> frameFromEvent(QWidget *window, const QByteArray &eventType, void *message);

} // namespace platform
