#pragma once

namespace platform {

// The frame around a top-level window.
enum class FrameKind {
    Titled, // a title bar and a fixed single-line frame (drawn by the window manager)
    Thin,   // no title bar: a 1-px black frame of our own around the client area
};

} // namespace platform
