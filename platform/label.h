#pragma once
#include <QLabel>

namespace platform {

// A text label: drawn on its window's surface over the background picture and beneath every
// other control (it is kept at the bottom of the stacking order). Its caption is the QLabel
// text, which is also what a screen reader reads.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }

    void setBackColor(const QColor &c);
    void setTransparent(bool transparent);
    bool isTransparent() const { return transparent_; }
    void setForeColor(const QColor &c);
    void setFramed(bool framed);
    bool isFramed() const { return framed_; }
    void setCentred(bool centred);
    void setLineHeight(int pixels) { lineHeight_ = pixels; update(); }
    void setTextOffset(int pixels) { textOffset_ = pixels; update(); }

    // The lines as drawn at the label's width, and where line `index` starts below the label's
    // top (in layout pixels at any scale).
    QStringList lines() const;
    qreal lineTop(int index) const;

signals:
    void captionChanged(const QString &caption);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor back_{Qt::white};
    QColor fore_{Qt::black};
    bool transparent_ = false;
    bool framed_ = false;
    bool centred_ = false;
    int lineHeight_ = 0; // 0: the font's own line spacing
    int textOffset_ = 0; // moves the text up (negative) or down within the box
};

} // namespace platform
