#pragma once
#include <QProxyStyle>

class QApplication;

namespace platform {

// The program's style: Fusion, except that the icons of a tool bar's or menu bar's overflow button
// are read from Qt's resources only once they are drawn. A menu bar makes that button (hidden
// while its items fit) as it is made, and reading its icon makes Qt load every image plugin there
// is, to ask each whether it knows the file better: at start, for a button that never shows.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override;
};

// Before QApplication exists: render alike on every platform plugin, ask for X11 where the
// choice is ours (windows place themselves; Wayland only where there is no X display), keep picture pixels whole on high-DPI screens.
void prepareApplication();

// Whether the program can place its windows on the screen itself (X11); elsewhere (Wayland) the
// compositor places every window.
bool windowsPlaceable();

// Once QApplication exists, the slow first steps of the start that do not wait for each other,
// side by side: fontconfig reads its configuration and font caches on a thread of its own and
// the program's icon is read on another (Qt finds and loads its image plugin), while Qt's
// accessibility bridge connects to the session bus on this one (and where no bus runs, waits
// for one to be started: the threads start once it has forked for that). One after the other,
// the first frame would wait for all three.
void prepareStart(const QString &iconResource);

// Once QApplication exists: the program's style, the classic colour scheme, fonts and the tooltip panel.
void setupApplication(QApplication &app);

// While it is held, a platform plugin that cannot open its display, or opens one without a screen,
// ends the program with status 1 and `message` alone, rather than with Qt's abort and its advice to reinstall; the messages Qt
// writes meanwhile wait until release(). It stands around the construction of QApplication, so that
// no connection to the display is opened only to see whether one can be.
class DisplayRequired {
public:
    explicit DisplayRequired(const char *message);
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired &) = delete;
    DisplayRequired &operator=(const DisplayRequired &) = delete;
    void release();
};

} // namespace platform
