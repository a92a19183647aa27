#pragma once
#include <QProxyStyle>

#include <thread>

class QApplication;

namespace platform {

// The program's style: Fusion, except that the icons of a tool bar's or menu bar's overflow button
// are read from Qt's resources only once they are drawn. A menu bar makes that button (hidden
// while its items fit) as it is made, and reading its icon makes Qt load every image plugin there
// is, to ask each whether it knows the file better: at start, for a button that never shows.
// Deferring it keeps some 0.6 MiB off the start's peak and a millisecond or two off its first
// frame.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
};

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

// Whether the program can place its windows on the screen itself (X11); elsewhere (Wayland) the
// compositor places every window.
bool windowsPlaceable();

// Once QApplication exists (`app` says so: what is set is the whole application's): the program's
// style, the classic colour scheme, fonts and the tooltip panel.
void setupApplication(QApplication &app);

// While it is held, a platform plugin that cannot open its display, or opens one without a screen,
// ends the program with status 1 and `message` alone, rather than with Qt's abort and its advice to reinstall; the messages Qt
// writes meanwhile wait until release(). It stands around the construction of QApplication, so that
// no connection to the display is opened only to see whether one can be. A display that takes the
// connection and does not answer within 10 seconds counts as none.
class DisplayRequired {
public:
    explicit DisplayRequired(const char *message);
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired &) = delete;
    DisplayRequired &operator=(const DisplayRequired &) = delete;
    void release();
};

} // namespace platform
