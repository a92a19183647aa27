#include "programstyle.h"

#include "fonts.h"
#include "textbox.h"

#include <QIconEngine>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

namespace platform {

namespace {
// A standard icon of a style, made from the style when it is first asked for a picture. A menu bar
// makes its overflow button (hidden while its items fit) as it is made, and reading the button's
// icon loads every image plugin there is: at start, for a button that never shows, some 0.6 MiB
// of the start's peak and a millisecond or two of its first frame.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle *style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter *p, const QRect &r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // the style has these icons among its resources
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon &icon()
    {
        if (!made_ && style_) {
            icon_ = style_->standardIcon(which_);
            made_ = true;
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool made_ = false;
};
} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIcon(baseStyle(), icon));
    // Every message asks for its icon afresh, and Fusion makes a new one each time, whose picture
    // Qt 6.8 keeps in its pixmap cache where no later message finds it: some 11 KiB a message at
    // ratio 1, 39 KiB at 2, until the cache is full. One icon of each kind, kept, is found again.
    if (icon >= SP_MessageBoxInformation && icon <= SP_MessageBoxQuestion) {
        QIcon &kept = messageIcons_[icon - SP_MessageBoxInformation];
        if (kept.isNull())
            kept = QProxyStyle::standardIcon(icon, option, widget);
        return kept;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // A text box draws its cursor itself (textbox.h).
    if (metric == PM_TextCursorWidth && qobject_cast<const TextBox *>(widget))
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                     const QWidget *widget) const
{
    // Where its caption's line sets a push button's height, a design line does (fonts.h).
    QSize size = contents;
    if (type == CT_PushButton && widget && size.height() == rasterLineHeight(widget->font()))
        size.setHeight(designLineHeight(widget->font()));
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

namespace {
// Paints a message's words on design lines (fonts.h): each line `pitch` below the last, its
// baseline the design ascent below the line's top. Qt's text would stand on rasteriser lines.
class MessageWords : public QObject {
public:
    MessageWords(QLabel *label, const QString &words, int pitch) : QObject(label), words_(words), pitch_(pitch)
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *label = static_cast<QLabel *>(watched);
        const QRect box = label->contentsRect();
        const LineMetrics design = lineMetrics(label->font());
        QTextOption wrap(Qt::AlignLeft);
        wrap.setWrapMode(QTextOption::WordWrap);
        QTextLayout layout(QString(words_).replace(QLatin1Char('\n'), QChar::LineSeparator), label->font(), label);
        layout.setTextOption(wrap);
        layout.beginLayout();
        for (int i = 0;; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, i * pitch_ + design.ascent - line.ascent()));
        }
        layout.endLayout();
        QPainter p(label);
        p.setPen(label->palette().color(label->foregroundRole()));
        layout.draw(&p, box.topLeft());
        return true;
    }

private:
    QString words_;
    int pitch_;
};
} // namespace

void ProgramStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->icon() == QMessageBox::Warning) {
        // The program's own warning picture (each Qt release ships one of its own), enlarged by
        // whole pixels on a high-DPI screen, as the program's other pictures are.
        const int scale = qMax(1, qRound(box->devicePixelRatio()));
        const QPixmap warning(QStringLiteral(":/warning.bmp"));
        QPixmap sharp = warning.scaled(warning.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        sharp.setDevicePixelRatio(scale);
        box->setIconPixmap(sharp);
        return;
    }
    // A message's words on design lines (fonts.h): as rich text with a fixed line height, the
    // label takes the size of those lines; MessageWords paints the words on them.
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label || !qobject_cast<QMessageBox *>(label->parentWidget()) ||
        !label->objectName().startsWith(QLatin1String("qt_msgbox_")))
        return;
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return;
    QString words = label->text().toHtmlEscaped();
    words.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const int pitch = qCeil(lineMetrics(label->font()).lineSpacing());
    const QString plain = label->text();
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<p style=\"margin: 0; line-height: %1px; -qt-line-height-type: fixed\">%2</p>")
                       .arg(pitch)
                       .arg(words));
    new MessageWords(label, plain, pitch);
}

} // namespace platform
