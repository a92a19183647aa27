#pragma once
#include <QLineEdit>
#include <QTimer>

namespace platform {

// A single-line text box that holds at most a given number of characters of what the user types
// or pastes. An edit that would go over the limit is refused by the box's validator, so Qt keeps
// the text, the cursor and the undo history as they were; what arrives several characters at
// once (a paste, a middle-click, an input method's commit) is first cut to what fits at the
// cursor, without splitting a character: a letter with its combining marks, or an emoji, goes in
// whole or not at all. Control characters are dropped. Text set by the program is kept whole.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent);

    void setMaxChars(int n) { maxChars_ = n; }

    // The longest prefix of `text` (control characters removed) that keeps whole characters
    // and has at most `maxChars` UTF-16 code units.
    static QString fitted(const QString &text, int maxChars);

    // What of `insertion` fits in place of a selection of `selectionLength` characters of `text`
    // (none selected: at the cursor), so that the box holds at most `maxChars`.
    static QString fitting(const QString &text, qsizetype selectionLength, const QString &insertion, int maxChars);

public slots:
    // Pastes what fits of the clipboard's text (in place of QLineEdit's paste, which would have
    // the whole paste refused when it does not fit).
    void paste();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    class Limit;
    // What of `text` fits in place of the selection, at the cursor.
    QString fitting(const QString &text) const;
    void pasteFitting(const QString &text);

    // The text cursor is the box's own, one design line tall (fonts.h); the style gives
    // QLineEdit's, a rasteriser line tall, a width of 0. It blinks as QLineEdit's does.
    void showCursorAfresh();
    QTimer blink_;
    bool cursorOn_ = false;

    int maxChars_ = 32767;
};

} // namespace platform
