/*
 * Draws the caption with its own paint code instead of QLabel's. The setters store the look and
 * schedule a repaint; each paint breaks the current text afresh and places it line by line.
 */
#include "label.h"

#include "colours.h"
#include "fonts.h"
#include "linebreak.h"
#include "pixelgrid.h"

#include <QPainter>

namespace platform {

Label::Label(QWidget *parent) : QLabel(parent)
{
    setFont(defaultFont());
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    back_ = QColor(kSystemWindow);
    fore_ = QColor(kSystemWindowText);
}

void Label::setCaption(const QString &caption)
{
    setText(caption);
    emit captionChanged(caption);
}

void Label::setBackColor(const QColor &c)
{
    back_ = c;
    update();
}
void Label::setTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}
void Label::setForeColor(const QColor &c)
{
    fore_ = c;
    update();
}
void Label::setFramed(bool framed)
{
    framed_ = framed;
    update();
}
void Label::setCentred(bool centred)
{
    centred_ = centred;
    update();
}

QStringList Label::lines() const
{
    const int border = framed_ ? 1 : 0;
    return breakLines(text(), QFontMetricsF(font()), width() - 2 * border);
}

qreal Label::lineTop(int index) const
{
    const int border = framed_ ? 1 : 0;
    const qreal step = lineHeight_ > 0 ? lineHeight_ : QFontMetricsF(font()).height();
    return border + textOffset_ + index * step;
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), back_);
    const int border = framed_ ? 1 : 0;
    if (framed_)
        outline(p, rect(), Qt::black);
    const QRect inner = rect().adjusted(border, border, -border, -border);
    // Set after the frame is drawn, so that shifted or overlong text cannot paint over it.
    p.setClipRect(inner);
    p.setPen(fore_);
    p.setFont(font());
    const QFontMetricsF fm(font());
    const QStringList all = lines();
    for (int i = 0; i < all.size(); ++i) {
        const QString &line = all[i];
        const qreal y = lineTop(i);
        // bottom() is the last row inside, so a line starting on that row is still drawn, cut by
        // the clip.
        if (y >= inner.bottom() + 1)
            break;
        qreal x = inner.left();
        if (centred_) {
            // Trailing spaces are not measured, or they would push the line left of centre.
            QString shown = line;
            while (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            x += (inner.width() - fm.horizontalAdvance(shown)) / 2.0;
        }
        // drawText() takes the baseline, hence the ascent.
        p.drawText(QPointF(qRound(x), qRound(y + fm.ascent())), line);
    }
}

} // namespace platform
