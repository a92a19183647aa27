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
// Makes the roles count, and gives every single-line text field of the program (its own and those
// of Qt's dialogs) a text interface whose attributes span the whole text; done by the first window
// made, before any of its controls exist.
void installAccessibility();

// The words of a caption as they are seen and said: runs of blanks as one, none at either end. A
// control whose caption can be seen has a name that begins with these words, so that a user of
// speech control can say what they see.
QString spokenCaption(const QString &caption);
// Names `w` by the words of its new caption where the caption itself, which Qt would take for the
// name, holds other blanks; a name given otherwise is left as it is.
void nameByCaption(QWidget &w, const QString &caption);

// Says `text` to the user of a screen reader, once, wherever their keyboard focus is, and leaves
// the focus where it was. The window of `anywhere` carries it: a notification that appears in it
// (a child of no size, seen by nothing but assistive technology), which screen readers read out as
// it shows. It is said once the events of the moment are out, after the screen reader has been told
// where the focus went (what it is told later cuts short what it is saying); in a window that is
// not the active one yet, once it is. Nothing is said while the window is hidden, and news not yet
// said goes with the window when it is hidden.
void announce(QWidget &anywhere, const QString &text);

} // namespace platform
