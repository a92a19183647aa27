#pragma once
#include <thread>

class QApplication;

namespace platform {

// Before QApplication exists: render alike on every platform plugin, ask for X11 where the
// choice is ours (windows place themselves; Wayland only where there is no X display), keep picture pixels whole on high-DPI screens.
void prepareApplication();

// fontconfig's set-up (its configuration and font caches read: some 4 ms, which the first frame
// waits for) on a thread of its own while QApplication is made and connects to the display,
// which needs no fonts. It is made just before QApplication and joined just after: the thread
// must be gone before anything forks (where no session bus runs, the accessibility bridge forks
// to launch one once asked, and a child forked while another thread holds a lock, the
// allocator's say, can hang before its exec).
class FontconfigSetUp {
public:
    FontconfigSetUp();
    ~FontconfigSetUp();
    FontconfigSetUp(const FontconfigSetUp &) = delete;
    FontconfigSetUp &operator=(const FontconfigSetUp &) = delete;
    void join();

private:
    std::thread thread_;
};

// Once QApplication exists (`app` says so: what is set is the whole application's): the program's
// style, the classic colour scheme, fonts and the tooltip panel.
void setupApplication(QApplication &app);

// While it is held, a platform plugin that cannot open its display, or opens one without a screen,
// ends the program with status 1 and `message` alone (`noWaylandPlugin` where WAYLAND_DISPLAY is
// set and Qt has no Wayland platform plugin to use it with), rather than with Qt's abort and its
// advice to reinstall; the messages Qt
// writes meanwhile wait until release(). It stands around the construction of QApplication, so that
// no connection to the display is opened only to see whether one can be. A display that takes the
// connection and does not answer within 10 seconds counts as none.
class DisplayRequired {
public:
    DisplayRequired(const char *message, const char *noWaylandPlugin);
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired &) = delete;
    DisplayRequired &operator=(const DisplayRequired &) = delete;
    void release();
};

} // namespace platform
