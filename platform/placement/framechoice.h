#pragma once
#include <QMargins>
#include <optional>

namespace platform {

// Which frame a window is centred by, decided from what was seen of the window manager and
// nothing else, so that each window manager's habits can be stated as cases. All margins are in
// device pixels, as the window manager gives them.
//
// Window managers differ in what they say of the frame of a window they have not mapped yet
// (EWMH _NET_REQUEST_FRAME_EXTENTS): most answer with the frame they will draw; some answer
// with zeros, or with a frame they then draw otherwise, and set the true one on the window
// (_NET_FRAME_EXTENTS) only once it is mapped; some never answer, and some announce nothing at
// all, their frame being only the frame window they put around the client. So a window is placed
// by the best guess before it is mapped, and every window is looked at once it is mapped and
// centred once more where the frame it really got is another.

// One look at a mapped window.
struct FrameLook {
    // Whether the window manager lists _NET_FRAME_EXTENTS among what it supports.
    bool managerSetsExtents = false;
    // The window's _NET_FRAME_EXTENTS now, if set.
    std::optional<QMargins> extents;
    // The margins between the client and the outermost window above it, the frame window's border
    // included (what a window manager that announces nothing draws).
    std::optional<QMargins> frameWindow;
};

// The frame a look shows, or nothing yet (the window manager has not said; look again at its next
// change). A window manager that sets _NET_FRAME_EXTENTS is believed once it sets them (it may
// still correct them: the window is looked at until they differ from the frame it was placed by,
// or until it is hidden); one that does not set them has drawn its frame window.
std::optional<QMargins> frameOnceMapped(const FrameLook &look);

// The frame one window is centred by, from one centring to the next: the centring asks, places
// and looks as this says, and moves the window by what it returns.
class FrameChoice {
public:
    explicit FrameChoice(bool titled) : titled_(titled) {}

    // Whether to ask the window manager for the frame before this centring: only for a window with
    // a title bar (the others get none from a window manager that answers), only until a frame has
    // been seen around it once mapped (that one is the truth), and not once the window manager has
    // left a request unanswered (asking again would only wait).
    bool ask(bool managerLeftUnanswered) const;
    // The frame to place the window by before it is mapped: the one seen around it once mapped
    // the last time, else the window manager's answer, else none. Looks count from here on.
    QMargins placeBy(const std::optional<QMargins> &answer);
    // A look at the mapped window: the frame to centre it again by, where the look shows another
    // than it was placed by; once, then looks no longer count until it is placed again.
    std::optional<QMargins> seen(const FrameLook &look);
    // The window went out of sight: looks no longer count until it is placed again.
    void hidden() { looking_ = false; }

private:
    bool titled_;
    std::optional<QMargins> lastSeen_;
    QMargins placedBy_;
    bool looking_ = false;
};

} // namespace platform
