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
// choice is ours (windows place themselves), keep picture pixels whole on high-DPI screens.
void prepareApplication();

// Once QApplication exists: the program's style, the classic colour scheme, fonts and the tooltip panel.
void setupApplication(QApplication &app);

// True when a display can be opened by the platform plugin chosen.
bool displayAvailable();

} // namespace platform
