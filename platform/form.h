#pragma once
#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QMenuBar;

namespace platform {

enum class FrameKind {
    Titled, // a title bar and a fixed single-line frame (drawn by the window manager)
    Thin,   // no title bar: a 1-px black frame of our own around the client area
};

// A top-level window with a fixed client area. Controls are children of client(); its
// background colour and replaceable background picture are drawn beneath them.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(FrameKind frame, int clientWidthTwips, int clientHeightTwips);

    QWidget *client() const;
    FrameKind frameKind() const { return frame_; }

    void setBackColor(const QColor &c);
    QColor backColor() const { return back_; }
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return picture_; }

    // A menu bar above the client area, made on first use.
    QMenuBar *menuBar();

    // Repaints the whole window now: on screen when the call returns.
    void refresh();

    // One move of the window's outer top-left corner, in twips.
    void moveTwips(float left, float top);
    // Outer size (frame, title bar and menu bar included) and the screen's size, in twips.
    QSizeF outerSizeTwips();
    QSizeF screenSizeTwips() const;
    // Whether the last outer size had to be taken without the frame (it was not known yet).
    bool outerSizeGuessed() const { return outerGuessed_; }

    // Closes the window for good; the object stays until the program ends.
    void destroyWindow();
    bool isWindowDestroyed() const { return destroyed_; }

    // Runs once, the first time the window manager's frame arrives, when the outer size had to
    // be guessed before it was known.
    void setOnFirstFrame(std::function<void()> f) { onFirstFrame_ = std::move(f); }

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
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    class ClientArea;
    void checkFrameArrived();
    QMargins currentFrameMargins();

    FrameKind frame_;
    ClientArea *client_ = nullptr;
    QMenuBar *menuBar_ = nullptr;
    QColor back_{0xc0, 0xc0, 0xc0};
    QPixmap picture_;
    bool destroyed_ = false;
    bool outerGuessed_ = false;
    bool marginsKnown_ = false;
    bool everShown_ = false;
    bool firstFramePending_ = false; // set on show, cleared by the next paint of the client area
    QMargins margins_; // the window manager's frame, in device pixels
    std::function<void()> onFirstFrame_;
};

} // namespace platform
