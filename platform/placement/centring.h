#pragma once
#include "framekind.h"

class QWidget;

namespace platform {

// Moves a window, in one move, so that its outer rectangle (the frame, title bar and menu bar
// the window manager puts around it included) is centred on the screen: left = (screen width -
// outer width) / 2 and top = (screen height - outer height) / 2 from the screen's corner, worked
// out in twips in floating point and passed on as single-precision twips. Nothing is clamped: a
// window larger than the screen gets a negative left or top.
//
// The screen is one monitor, whole: the primary one at start; afterwards the one holding the
// centre of the window hidden last (each command hides the window the user leaves just before it
// centres the next), or the primary one again when no monitor holds it.
//
// Before a window is first shown the window manager has not framed it yet, so its frame is asked
// of the window manager beforehand (_NET_REQUEST_FRAME_EXTENTS on X11). Where no answer comes,
// the window is placed by the frame it had last time (none the first time) and, if the frame it
// gets once mapped is another, centred once more.
void centreOnScreen(QWidget &w, FrameKind frame);

// Asks the window manager for the frame of a titled window as soon as the window exists, so that
// its first centring finds the answer there rather than waiting for it.
void askFrameEarly(QWidget &w, FrameKind frame);

// Whether the program can place its windows on the screen itself (X11); elsewhere (Wayland) the
// compositor places every window.
bool windowsPlaceable();

} // namespace platform
