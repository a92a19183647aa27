#pragma once
#include <QAccessible>
#include <QString>

class QWidget;

namespace platform {

// What a screen reader is told about the program's own widgets, beyond Qt's own interfaces.
//
// A plain widget (a window, a picture) is a "filler" to assistive technology; given a role here,
// it is presented as that role (a frame, a dialog, an alert, a graphic), with its accessible name,
// or a window's title where it has none. A window (Form) is a frame
// unless told otherwise.
void setAccessibleRole(QWidget &w, QAccessible::Role role);
// Makes the roles count; done by the first window made, before any of its controls exist.
void installAccessibility();

// Says `text` to the user of a screen reader, once, wherever their keyboard focus is, and leaves
// the focus where it was. The window of `anywhere` carries it: a notification that appears in it
// (a child of no size, seen by nothing but assistive technology), which screen readers read out as
// it shows. Nothing is said while the window is hidden.
void announce(QWidget &anywhere, const QString &text);

} // namespace platform
