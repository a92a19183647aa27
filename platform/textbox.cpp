#include "textbox.h"

#include "fonts.h"

#include <QTextBoundaryFinder>

namespace platform {

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25, Regular));
    connect(this, &QLineEdit::textEdited, this, &TextBox::enforce);
}

void TextBox::setMaxChars(int n)
{
    maxChars_ = n;
}

void TextBox::setBackColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

QString TextBox::fitted(const QString &text, int maxChars)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    if (clean.size() <= maxChars)
        return clean;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, clean);
    int end = 0;
    for (int pos = finder.toNextBoundary(); pos != -1 && pos <= maxChars; pos = finder.toNextBoundary())
        end = pos;
    return clean.left(end);
}

void TextBox::enforce()
{
    if (enforcing_)
        return;
    const QString now = text();
    const QString fit = fitted(now, maxChars_);
    if (fit == now)
        return;
    enforcing_ = true;
    const int cursor = std::min<int>(cursorPosition(), int(fit.size()));
    setText(fit);
    setCursorPosition(cursor);
    enforcing_ = false;
}

} // namespace platform
