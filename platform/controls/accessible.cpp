#include "accessible.h"

#include "form.h"
#include "picturebox.h"

#include <QAccessibleWidget>
#include <QEvent>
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

QAccessibleInterface *withRole(const QString &, QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || !(qobject_cast<Form *>(w) || qobject_cast<PictureBox *>(w) || w->property(kRoleProperty).isValid()))
        return nullptr;
    return new RoleWidget(w);
}
} // namespace

void installAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(withRole); });
}

void setAccessibleRole(QWidget &w, QAccessible::Role role)
{
    installAccessibility();
    w.setProperty(kRoleProperty, int(role));
}

namespace {
// The notification of a window. It goes when its window is hidden: shown again with the window, it
// would say its old news once more.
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

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            hide();
        return false;
    }
};
} // namespace

void announce(QWidget &anywhere, const QString &text)
{
    QWidget *window = anywhere.window();
    QWidget *voice = window->findChild<QWidget *>(kAnnouncerName, Qt::FindDirectChildrenOnly);
    if (!voice)
        voice = new Voice(window);
    if (!window->isVisible())
        return;
    // Screen readers read a notification when it is shown, not when its text changes.
    voice->hide();
    voice->setAccessibleName(text);
    voice->show();
}

} // namespace platform
