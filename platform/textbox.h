#pragma once
#include <QLineEdit>

namespace platform {

// A single-line text box with a maximum length in characters. What the user types or pastes is
// cut to the limit without splitting a character: a letter with its combining marks, or an emoji,
// is kept whole or left out whole; control characters are dropped. Text set by the program is
// kept as it is.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent);

    void setMaxChars(int n);
    int maxChars() const { return maxChars_; }
    void setBackColor(const QColor &c);

    // The longest prefix of `text` (control characters removed) that keeps whole characters
    // and has at most `maxChars` UTF-16 code units.
    static QString fitted(const QString &text, int maxChars);

private:
    void enforce();
    int maxChars_ = 32767;
    bool enforcing_ = false;
};

} // namespace platform
