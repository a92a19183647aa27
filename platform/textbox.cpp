/*
 * Holds what a user enters in a one-line box to a length limit. Pastes from the keyboard, the
 * context menu and the middle button go through pasteFitting(), and input-method commits through
 * inputMethodEvent(); both cut the new text with fitting() before QLineEdit sees it. A validator
 * then checks the result of an edit.
 */
#include "textbox.h"

#include "fonts.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>

namespace platform {

// QLineEdit takes back an edit found Invalid as a whole, so a long paste that was not cut first
// would add nothing.
class TextBox::Limit : public QValidator {
public:
    explicit Limit(TextBox *box) : QValidator(box), box_(box) {}
    State validate(QString &input, int &) const override
    {
        return fitted(input, box_->maxChars_) == input ? Acceptable : Invalid;
    }

private:
    TextBox *box_;
};

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    setFont(toFont(kRegularFont));
    setValidator(new Limit(this));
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
    qsizetype end = 0;
    // With a limit of 3, "ab" and a two-unit emoji have boundaries 1, 2 and 4, so "ab" is kept.
    for (qsizetype pos = finder.toNextBoundary(); pos != -1 && pos <= maxChars; pos = finder.toNextBoundary())
        end = pos;
    return clean.left(end);
}

QString TextBox::fitting(const QString &text, qsizetype selectionLength, const QString &insertion, int maxChars)
{
    // At a limit of 10, 8 units with 3 selected leave room for 5; a text already over the limit
    // gives a negative room, clamped to 0.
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
    if (!piece.isEmpty())
        insert(piece); // one step of the undo history, as a paste is
}

void TextBox::paste() { pasteFitting(QGuiApplication::clipboard()->text()); }

void TextBox::keyPressEvent(QKeyEvent *e)
{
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
    // fitting() counts only the selection as replaced, so a commit that replaces other text goes
    // on uncut, to be judged by Limit.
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
        // Must come first, or the insertion would replace the selected text.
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
        // QLineEdit::paste is not virtual, so the menu's own connection would bypass the cutting.
        disconnect(pasteAction, &QAction::triggered, this, nullptr);
        connect(pasteAction, &QAction::triggered, this, &TextBox::paste);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace platform
