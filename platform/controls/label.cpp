/*
 * Lays out and paints a caption line by line in place of QLabel's own text drawing. paintEvent()
 * takes texts and baselines from drawnLines(), which breaks the caption through lines() and places
 * each line through lineTop(). Only the font metrics are kept between calls, so a new text, font
 * or size counts at the next paint.
 */
#include "label.h"

#include "accessible.h"
#include "fonts.h"
#include "linebreak.h"
#include "pixelgrid.h"
#include "platform/core/colours.h"

#include <QPainter>

namespace platform {

Label::Label(QWidget *parent) : QLabel(parent)
{
    setFont(toFont(kDefaultFont));
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    // Without colours of its own a label has the system window colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSystemWindow.colour());
    pal.setColor(QPalette::WindowText, kSystemWindowText.colour());
    setPalette(pal);
}

void Label::setCaption(const QString &caption)
{
    setText(caption);
    nameByCaption(*this, caption);
    emit captionChanged(caption);
}

void Label::setLineHeight(int pixels)
{
    lineHeight_ = pixels;
    update();
}

void Label::setTextOffset(int pixels)
{
    textOffset_ = pixels;
    update();
}

QStringList Label::lines() const
{
    if (!wordWrap())
        return text().split(QLatin1Char('\n'));
    TextWidths widths{QFontMetricsF(font())}; // for this break only
    return breakLines(text(), widths, contentsRect().width());
}

LineMetrics Label::metrics() const
{
    // The flag forces the first measurement, as a default-constructed measured_ could already
    // equal the label's font; later only a changed font is measured again.
    if (!haveMetrics_ || measured_ != font()) {
        measured_ = font();
        metrics_ = lineMetrics(measured_);
        haveMetrics_ = true;
    }
    return metrics_;
}

qreal Label::lineTop(int index) const
{
    const qreal step = lineHeight_ > 0 ? lineHeight_ : metrics().height();
    return contentsRect().top() + textOffset_ + index * step;
}

QList<Label::DrawnLine> Label::drawnLines() const
{
    const QRect inner = contentsRect();
    const QFontMetricsF fm(font());
    const bool centred = alignment() & Qt::AlignHCenter;
    const QStringList all = lines();
    QList<DrawnLine> drawn;
    for (int i = 0; i < all.size(); ++i) {
        const QString &line = all[i];
        const qreal y = lineTop(i);
        // Later lines start no higher, so the loop ends here; a line that starts inside but runs
        // past the bottom stays and is cut by the clip in paintEvent().
        if (y >= inner.bottom() + 1)
            break;
        qreal x = inner.left();
        if (centred) {
            QString shown = line;
            while (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            // Trailing blanks do not shift the line, though they stay in its text: 40 shown in 100
            // moves x by 30.
            x += (inner.width() - fm.horizontalAdvance(shown)) / 2.0;
        }
        drawn.append({line, QPointF(qRound(x), qRound(y + metrics().ascent))});
    }
    return drawn;
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The ground is QWidget's own background fill; the frame is black whatever the text colour.
    if (frameShape() != QFrame::NoFrame)
        outline(p, rect(), Qt::black);
    p.setClipRect(contentsRect());
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    for (const DrawnLine &line : drawnLines())
        p.drawText(line.baseline, line.text);
}

} // namespace platform
