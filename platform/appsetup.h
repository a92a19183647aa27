#pragma once

class QApplication;

namespace platform {

// Before QApplication exists: render alike on every platform plugin, ask for X11 where the
// choice is ours (windows place themselves), keep picture pixels whole on high-DPI screens.
void prepareApplication();

// Once QApplication exists: Fusion style, the classic colour scheme, fonts and the tooltip panel.
void setupApplication(QApplication &app);

// True when a display can be opened by the platform plugin chosen.
bool displayAvailable();

} // namespace platform
