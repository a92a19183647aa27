#include "accessible.h"

#include "form.h"
#include "picturebox.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QValidator>
#include <QWidget>

#include <mutex>

namespace platform {

namespace {
constexpr char kRoleProperty[] = "platform_accessibleRole";
const QString kAnnouncerName = QStringLiteral("platform_announcer");

// A widget whose role can be given after Qt has made its interface (the controls of a window's
// table are made, and seen by the bridge, before the window sets their roles).
class RoleWidget : public QAccessibleWidget {
public:
    explicit RoleWidget(QWidget *w) : QAccessibleWidget(w) {}
    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kRoleProperty);
        return role.isValid() ? QAccessible::Role(role.toInt()) : QAccessibleWidget::role();
    }
};

// A single-line text field as Qt's own interface presents it, but for its attributes: Qt's gives
// each offset an empty run of attributes (from the offset to itself), and a screen reader that
// reads a field's text run by run (Orca) then loses its last character ("Alic selected." for a
// selected "Alice"). Here the one run spans the whole text. Qt's interface is private to Qt, so
// this one is whole.
class LineEditText : public QAccessibleWidget,
                     public QAccessibleTextInterface,
                     public QAccessibleEditableTextInterface {
public:
    explicit LineEditText(QLineEdit *e) : QAccessibleWidget(e, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->displayText();
        const QString text = QAccessibleWidget::text(t);
        return text.isEmpty() && t == QAccessible::Description ? edit()->placeholderText() : text;
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t == QAccessible::Value)
            setValue(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.selectableText = true;
        return s;
    }

    // Text
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0)
            return;
        *start = edit()->selectionStart();
        *end = *start + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return start > end ? QString() : edit()->displayText().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->displayText().size()); }
    // An offset of -2 stands for the cursor.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textBeforeOffset(at(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textAfterOffset(at(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const override
    {
        return QAccessibleTextInterface::textAtOffset(at(offset), type, start, end);
    }
    // Where the text starts without scrolling: a name field shows all of its few characters.
    QRect characterRect(int offset) const override
    {
        const QString ch = text(offset, offset + 1);
        if (ch.isEmpty())
            return {};
        QStyleOptionFrame opt;
        opt.initFrom(edit());
        opt.lineWidth =
            edit()->hasFrame() ? edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit()) : 0;
        const QRect contents =
            edit()->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit()) - edit()->textMargins();
        const QFontMetrics fm(edit()->font());
        const int x = contents.left() + kTextMargin + fm.horizontalAdvance(text(0, offset));
        return {edit()->mapToGlobal(QPoint(x, contents.top())), QSize(fm.horizontalAdvance(ch), fm.height())};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString attributes(int offset, int *start, int *end) const override
    {
        const int count = characterCount();
        *start = offset >= 0 && offset <= count ? 0 : offset;
        *end = offset >= 0 && offset <= count ? count : offset;
        return {};
    }

    // EditableText
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        const QString old = edit()->text();
        setValue(old.left(start) + text + old.mid(end));
    }

private:
    // What assistive technology writes is held to the field's rules, as typing is.
    void setValue(QString text)
    {
        int pos = 0;
        if (edit()->isReadOnly() ||
            (edit()->validator() && edit()->validator()->validate(text, pos) != QValidator::Acceptable))
            return;
        edit()->setText(text);
    }

    static constexpr int kTextMargin = 2; // QLineEdit's own, between its contents and the text
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    int at(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

QAccessibleInterface *withRole(const QString &, QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(w); edit && edit->echoMode() == QLineEdit::Normal)
        return new LineEditText(edit);
    if (!(qobject_cast<Form *>(w) || qobject_cast<PictureBox *>(w) || w->property(kRoleProperty).isValid()))
        return nullptr;
    return new RoleWidget(w);
}

} // namespace

void installAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(withRole); });
}

QString spokenCaption(const QString &caption) { return caption.simplified(); }

void nameByCaption(QWidget &w, const QString &caption)
{
    static constexpr char kNamedByCaption[] = "platform_namedByCaption";
    const QString spoken = spokenCaption(caption);
    if (spoken != caption) {
        w.setAccessibleName(spoken);
        w.setProperty(kNamedByCaption, true);
    } else if (w.property(kNamedByCaption).toBool()) {
        w.setAccessibleName(QString());
        w.setProperty(kNamedByCaption, false);
    }
}

void setAccessibleRole(QWidget &w, QAccessible::Role role)
{
    installAccessibility();
    w.setProperty(kRoleProperty, int(role));
}

namespace {
// The notification of a window. What it is to say waits for its window to be active and for the
// events of the moment to be out; it goes when its window is hidden: shown again with the window,
// it would say its old news once more.
class Voice : public QWidget {
public:
    explicit Voice(QWidget *window) : QWidget(window)
    {
        setObjectName(kAnnouncerName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
        setAccessibleRole(*this, QAccessible::Notification);
        window->installEventFilter(this);
    }

    void say(const QString &text)
    {
        news_ = text;
        if (window()->isActiveWindow())
            sayLater();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide) {
            news_.clear();
            hide();
        } else if (e->type() == QEvent::WindowActivate && !news_.isEmpty()) {
            sayLater(); // after the focus, which the window gives once it is active
        }
        return false;
    }

private:
    void sayLater()
    {
        QTimer::singleShot(0, this, [this] {
            if (news_.isEmpty() || !window()->isVisible())
                return;
            // Screen readers read a notification when it is shown, not when its text changes.
            hide();
            setAccessibleName(news_);
            news_.clear();
            show();
        });
    }

    QString news_;
};
} // namespace

void announce(QWidget &anywhere, const QString &text)
{
    QWidget *window = anywhere.window();
    auto *voice = static_cast<Voice *>(window->findChild<QWidget *>(kAnnouncerName, Qt::FindDirectChildrenOnly));
    if (!voice)
        voice = new Voice(window);
    if (!window->isVisible())
        return;
    voice->say(text);
}

} // namespace platform
