#pragma once
#include <QAbstractButton>
#include <QAccessible>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/placement/framekind.h"

class QMenuBar;

namespace platform {

// A top-level window with a fixed client area. Controls are children of client(); its
// background colour (the client's palette Window colour) and replaceable background picture are
// drawn beneath them. Closing through the window manager only asks (closeRequested): the program
// decides what a close means.
//
// Keys: a control that is hidden or disabled takes no key; when a change hides or disables the
// control with the keyboard focus, the focus stays put until the change is over (no other control
// takes it meanwhile) and then, unless that control is shown again, goes to the first shown
// control in the tab order. Return presses the focused button; Escape presses the window's cancel
// button, while it is shown.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(FrameKind frame, int clientWidthTwips, int clientHeightTwips);

    QWidget *client() const;
    FrameKind frameKind() const { return frame_; }

    void setBackColor(const QColor &c);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return picture_; }

    // The button Escape presses; none by default.
    void setEscapeButton(QAbstractButton *button) { escapeButton_ = button; }
    QAbstractButton *escapeButton() const { return escapeButton_; }

    // What the window is to assistive technology: a frame (QAccessible::Window) unless told
    // otherwise.
    void setWindowRole(QAccessible::Role role);

    // A menu bar above the client area, made on first use.
    QMenuBar *menuBar();

    // Repaints the whole window now: on screen when the call returns.
    void refresh();

    // Closes the window for good; the object stays until the program ends.
    void destroyWindow();

    // The client area as it is on screen (at the screen's device pixel ratio).
    QImage grabClient();
    // The client area painted at one image pixel a layout pixel whatever the screen's scale, as a
    // print shows it: on a screen of ratio 1 the same as grabClient().
    QImage renderClient();

signals:
    // The window manager asked to close the window; it is not closed by itself.
    void closeRequested();
    // Emitted after every refresh(), once the new frame is on screen.
    void refreshed();

protected:
    void paintEvent(QPaintEvent *) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // After a change that hid or disabled the focused control: see the class comment.
    void settleFocus();

    class ClientArea;

    FrameKind frame_;
    ClientArea *client_ = nullptr;
    QMenuBar *menuBar_ = nullptr;
    QPixmap picture_;
    bool destroyed_ = false;
    bool firstFramePending_ = false; // set on show, cleared by the next paint of the client area
    bool settlePending_ = false;
    QPointer<QAbstractButton> escapeButton_;
};

} // namespace platform
