#pragma once
#include <QPixmap>
#include <QWidget>

namespace platform {

// A picture box or image box: a child window showing a picture at natural size from its top-left
// corner, inside an optional single-line frame.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return picture_; }
    void setFramed(bool framed);
    bool isFramed() const { return framed_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap picture_;
    bool framed_ = false;
};

} // namespace platform
