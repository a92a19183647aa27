#pragma once
#include <QAbstractButton>
#include <QPixmap>

#include "platform/core/colours.h"

namespace platform {

// The picture push button: a raised light-grey face showing a picture, a one-line caption in a
// font and colour of its own, or both; a free-text tag that the tooltip control reads.
class DBPush : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
public:
    enum class Arrangement {
        Centre,         // picture and caption centred side by side (picture first)
        PictureOverlap, // picture at the top, caption over its lower edge
    };

    explicit DBPush(QWidget *parent);

    void setFaceColor(const QColor &c);
    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return picture_; }
    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setCaptionColor(const QColor &c);
    void setArrangement(Arrangement a);
    void setTag(const QString &tag) { tag_ = tag; }
    QString tag() const { return tag_; }

    // The rectangles of the picture and the caption on the face, when not pressed.
    QRect pictureRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor face_ = kLightGrey.colour();
    QColor captionColor_{Qt::black};
    QPixmap picture_;
    QString tag_;
    Arrangement arrangement_ = Arrangement::Centre;
};

} // namespace platform
