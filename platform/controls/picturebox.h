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
    // The picture of a resource, read when it is first needed (picture() or a paint).
    void setPictureSource(const QString &resource);
    const QPixmap &picture() const;
    void setFramed(bool framed);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    mutable QPixmap picture_;
    mutable QString source_; // a resource still to be read into picture_
    bool framed_ = false;
};

} // namespace platform
