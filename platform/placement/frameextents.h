#pragma once
#include "framechoice.h"

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <chrono>
#include <cstdint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace platform {

// What the X11 window manager says and shows of the frames of the program's top-level windows.
// Margins are in device pixels, as the window manager gives them (at a device pixel ratio of 2 a
// 1-px frame edge is half a layout pixel). Made once for the program's connection to the X
// server, which names the atoms it uses once and for all; on another platform it knows nothing.
class X11Frames {
public:
    X11Frames();

    // A window manager answers a request within a few milliseconds; the wait gives up half a
    // second after the request went out.
    static constexpr std::chrono::milliseconds kAnswerWait{500};

    // Asks the window manager for the frame it will put around a not yet mapped (or withdrawn)
    // top-level window (EWMH _NET_REQUEST_FRAME_EXTENTS): false where it does not take the
    // request. Makes the window's native window.
    bool sendRequest(QWidget *window) const;
    // The answer, waited for until deadline; none when it does not come in time.
    std::optional<QMargins> answer(QWidget *window, std::chrono::steady_clock::time_point deadline) const;
    // Both at once.
    std::optional<QMargins> ask(QWidget *window) const;

    // What one native event (as a QAbstractNativeEventFilter sees it) shows of the frame around
    // `window` once it is mapped: a look at it when the event is its mapping or a change of its
    // _NET_FRAME_EXTENTS, nothing for other events.
    std::optional<FrameLook> look(QWidget *window, const QByteArray &eventType, void *message) const;

    // Whether one native event is the mapping of `window`.
    bool isMapping(QWidget *window, const QByteArray &eventType, void *message) const;
    // Where the X server has the top-left corner of `window` on the screen, in device pixels.
    std::optional<QPoint> corner(QWidget *window) const;

private:
    bool managerSupports(std::uint32_t atom) const;
    FrameLook lookNow(std::uint32_t window) const;

    xcb_connection_t *c_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t supported_ = 0, request_ = 0, extents_ = 0;
};

} // namespace platform
