#pragma once
#include <QPixmap>
#include <QWidget>

class QMenuBar;

namespace platform {

enum class FrameKind {
    Titled, // a title bar and a fixed single-line frame (drawn by the window manager)
    Thin,   // no title bar: a 1-px black frame of our own around the client area
};

// A top-level window with a fixed client area. Controls are children of client(); its
// background colour (the client's palette Window colour) and replaceable background picture are
// drawn beneath them. Closing through the window manager only asks (closeRequested): the program
// decides what a close means.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(FrameKind frame, int clientWidthTwips, int clientHeightTwips);

    QWidget *client() const;
    FrameKind frameKind() const { return frame_; }

    void setBackColor(const QColor &c);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return picture_; }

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
    void pictureChanged();
    void windowDestroyed();

protected:
    void paintEvent(QPaintEvent *) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    class ClientArea;

    FrameKind frame_;
    ClientArea *client_ = nullptr;
    QMenuBar *menuBar_ = nullptr;
    QPixmap picture_;
    bool destroyed_ = false;
    bool firstFramePending_ = false; // set on show, cleared by the next paint of the client area
};

} // namespace platform
