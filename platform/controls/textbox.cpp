#include "textbox.h"

#include "fonts.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>

namespace platform {

class TextBox::Limit : public QValidator {
public:
    explicit Limit(TextBox *box) : QValidator(box), box_(box) {}
    State validate(QString &input, int &) const override
    {
        // Invalid rather than Intermediate, since QLineEdit lets an Intermediate edit stand.
        return fitted(input, box_->maxChars_) == input ? Acceptable : Invalid;
    }

private:
    TextBox *box_;
};

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    setFont(toFont(kRegularFont));
    setValidator(new Limit(this));
    // QLineEdit asks the style for its cursor's width while it is constructed, before this is
    // a TextBox; asking again now gets the width the style gives a TextBox.
    QEvent styleChange(QEvent::StyleChange);
    QLineEdit::changeEvent(&styleChange);
    connect(&blink_, &QTimer::timeout, this, [this] {
        cursorOn_ = !cursorOn_;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &TextBox::showCursorAfresh);
    connect(this, &QLineEdit::textChanged, this, &TextBox::showCursorAfresh);
}

void TextBox::showCursorAfresh()
{
    if (!hasFocus())
        return;
    cursorOn_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers on and off together: 1000 ms gives a flip every 500. Below 2 the
    // halved interval would be 0, so the cursor stays lit instead. Starting a running timer
    // restarts its interval.
    if (flash >= 2)
        blink_.start(flash / 2);
    else
        blink_.stop();
    update();
}

void TextBox::focusInEvent(QFocusEvent *e)
{
    // QLineEdit selects the text of a box reached by a key while the box takes the focus, and so
    // tells assistive technology of the selection before Qt tells it of the focus: a screen reader
    // (Orca) that hears of the selection first takes the box for focused already and then says
    // nothing of it. The box takes the focus as by other means, and selects its text just after.
    const Qt::FocusReason reason = e->reason();
    const bool byKey =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QFocusEvent taken(QEvent::FocusIn, byKey ? Qt::OtherFocusReason : reason);
    QLineEdit::focusInEvent(&taken);
    if (byKey && !hasSelectedText())
        QMetaObject::invokeMethod(this, [this] {
            if (hasFocus() && !hasSelectedText())
                selectAll();
        }, Qt::QueuedConnection);
    showCursorAfresh();
}

void TextBox::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    blink_.stop();
    cursorOn_ = false;
    update();
}

void TextBox::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (!cursorOn_ || !hasFocus() || isReadOnly())
        return;
    // QLineEdit's cursor rectangle reaches 5 px left of the cursor and starts at the line's top.
    const QRect around = cursorRect();
    QPainter p(this);
    p.fillRect(QRectF(around.left() + 5, around.top(), 1, lineMetrics(font()).height()), palette().text());
}

QString TextBox::fitted(const QString &text, int maxChars)
{
    // Control characters go before the length is checked, so they use up no room: a, tab, b fits a
    // limit of 2 as "ab".
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Control)
            clean.append(c);
    if (clean.size() <= maxChars)
        return clean;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, clean);
    qsizetype end = 0;
    // Stops at the last character boundary within the limit. For "a", "e" and a combining accent
    // with a limit of 2, the boundaries are 1 and 3, so only "a" is kept.
    for (qsizetype pos = finder.toNextBoundary(); pos != -1 && pos <= maxChars; pos = finder.toNextBoundary())
        end = pos;
    return clean.left(end);
}

QString TextBox::fitting(const QString &text, qsizetype selectionLength, const QString &insertion, int maxChars)
{
    // The selection's length counts as room because the insertion replaces it: 8 characters with 3
    // selected and a limit of 10 leave 5. Text set by the program may exceed the limit, making
    // this negative, hence the clamp to 0.
    const qsizetype room = maxChars - (text.size() - selectionLength);
    return fitted(insertion, int(std::clamp<qsizetype>(room, 0, maxChars)));
}

QString TextBox::fitting(const QString &text) const
{
    return fitting(this->text(), selectedText().size(), text, maxChars_);
}

void TextBox::pasteFitting(const QString &text)
{
    if (isReadOnly())
        return;
    const QString piece = fitting(text);
    // Inserting an empty string would still delete the selection.
    if (!piece.isEmpty())
        insert(piece); // one step of the undo history, as a paste is
}

void TextBox::paste() { pasteFitting(QGuiApplication::clipboard()->text()); }

void TextBox::keyPressEvent(QKeyEvent *e)
{
    // QLineEdit's paste is not virtual, so its own key handler would bypass this class's version.
    if (e == QKeySequence::Paste) {
        paste();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TextBox::inputMethodEvent(QInputMethodEvent *e)
{
    const QString commit = e->commitString();
    const QString piece = fitting(commit);
    // A commit that replaces a range goes on uncut, since fitting() counts the selection as room,
    // not that range.
    if (piece == commit || e->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(piece, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
}

void TextBox::mouseReleaseEvent(QMouseEvent *e)
{
    // X11's middle-click paste of the selection.
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        // Otherwise the insertion would replace the selected text instead of going in at the
        // cursor.
        deselect();
        pasteFitting(QGuiApplication::clipboard()->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TextBox::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (QAction *pasteAction = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        // Drops the action's connection to QLineEdit's paste, which would otherwise run as well.
        disconnect(pasteAction, &QAction::triggered, this, nullptr);
        connect(pasteAction, &QAction::triggered, this, &TextBox::paste);
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace platform
