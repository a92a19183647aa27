#pragma once
#include "fonts.h"

#include <QLabel>

namespace platform {

// A text label: drawn on its window's surface over the background picture and beneath every
// other control (it is kept at the bottom of the stacking order). It is a QLabel, so its caption
// is what a screen reader reads, and its look is QLabel's own properties: the palette's Window
// and WindowText colours, autoFillBackground (off: transparent), frameShape (Box: a thin black
// frame), alignment (AlignHCenter: each line centred) and wordWrap. Only the painting is its own,
// because a label breaks lines as the classic label control does (see linebreak.h), which Qt's
// text layout cannot: there a run of blanks never reaches the next line.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }

    // The height of a line (0: the font's own line spacing) and a shift of the text up (negative)
    // or down within the box.
    void setLineHeight(int pixels);
    void setTextOffset(int pixels);

    // The lines as drawn at the label's width, and where line `index` starts below the label's
    // top (in layout pixels at any scale).
    QStringList lines() const;
    qreal lineTop(int index) const;

    // Each line that shows, with the left end of its baseline in the label's coordinates: where
    // paintEvent() draws it.
    struct DrawnLine {
        QString text;
        QPointF baseline;
    };
    QList<DrawnLine> drawnLines() const;

signals:
    void captionChanged(const QString &caption);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LineMetrics metrics() const;

    int lineHeight_ = 0;
    int textOffset_ = 0;
    mutable QFont measured_;
    mutable LineMetrics metrics_;
    mutable bool haveMetrics_ = false;
};

} // namespace platform
