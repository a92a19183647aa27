#include "form.h"

#include "accessible.h"
#include "fonts.h"
#include "pixelgrid.h"
#include "platform/core/trace.h"
#include "platform/core/twips.h"
#include "platform/placement/centring.h"
#include "programstyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace platform {

class Form::ClientArea : public QWidget {
public:
    ClientArea(Form *form, QSize size) : QWidget(form), form_(form)
    {
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        const QPixmap &picture = form_->picture_;
        const QRect covered(QPoint(0, 0), picture.deviceIndependentSize().toSize());
        // An opaque picture hides the background colour wherever it lies: only what it leaves
        // uncovered is filled.
        QRegion ground = e->region();
        if (!picture.isNull() && !picture.hasAlphaChannel())
            ground -= covered;
        // One rectangle at a time: the opaque controls cut the area to paint into pieces, and
        // under a clip of many pieces Qt fills span by span on a pool of threads it starts.
        for (const QRect &r : ground) {
            p.setClipRect(r);
            p.fillRect(r, palette().window());
        }
        if (!picture.isNull()) {
            for (const QRect &r : e->region() & covered) {
                p.setClipRect(r);
                p.drawPixmap(0, 0, picture);
            }
        }
        if (form_->firstFramePending_) {
            form_->firstFramePending_ = false;
            qCDebug(lcPaint, "first frame: %s", qPrintable(form_->objectName()));
        }
    }

private:
    Form *form_;
};

namespace {
// Lets a menu bar put what follows a separator at its right end.
class MenuBarStyle : public ProgramStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return ProgramStyle::styleHint(hint, opt, w, ret);
    }
    // An item one design line high (fonts.h).
    QSize sizeFromContents(ContentsType type, const QStyleOption *opt, const QSize &contents,
                           const QWidget *w) const override
    {
        QSize size = contents;
        if (type == CT_MenuBarItem && w && !size.isEmpty())
            size.setHeight(designLineHeight(w->font()));
        return ProgramStyle::sizeFromContents(type, opt, size, w);
    }
};
// The keys of every form's controls (see Form): one filter for the whole program, since a key
// goes to whichever control has the focus.
class KeyRules : public QObject {
public:
    using QObject::QObject;
    static void install()
    {
        static QPointer<KeyRules> rules;
        if (!rules && qApp)
            qApp->installEventFilter(rules = new KeyRules(qApp));
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        auto *form = w ? qobject_cast<Form *>(w->window()) : nullptr;
        if (!form)
            return false;
        if (w != form && (!w->isVisibleTo(form) || !w->isEnabled()))
            return true;
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier || k->isAutoRepeat())
            return false;
        if (k->key() == Qt::Key_Escape) {
            QAbstractButton *cancel = form->escapeButton();
            if (cancel && cancel->isVisibleTo(form) && cancel->isEnabled()) {
                cancel->click();
                return true;
            }
            return false;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                button->click();
                return true;
            }
        }
        return false;
    }
};
} // namespace

Form::Form(FrameKind frame, int clientWidthTwips, int clientHeightTwips) : QWidget(nullptr), frame_(frame)
{
    installAccessibility();
    Qt::WindowFlags flags = Qt::Window;
    if (frame == FrameKind::Titled)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    const int border = frame == FrameKind::Thin ? 1 : 0;
    layout->setContentsMargins(border, border, border, border);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new ClientArea(this, QSize(px(clientWidthTwips), px(clientHeightTwips)));
    layout->addWidget(client_);
    layout->activate();
    askFrameEarly(*this, frame);
    setWindowRole(QAccessible::Window);
    KeyRules::install();
}

void Form::setWindowRole(QAccessible::Role role) { setAccessibleRole(*this, role); }

bool Form::focusNextPrevChild(bool next)
{
    // Qt moves the focus on from a control being hidden or disabled to the next one that is still
    // shown, and then on again as that one goes too: the focus would wander through the controls
    // of the layout being left, and be left on one hidden.
    const QWidget *focused = focusWidget();
    if (focused && focused != this && (!focused->isVisibleTo(this) || !focused->isEnabled())) {
        if (!std::exchange(settlePending_, true))
            QMetaObject::invokeMethod(this, &Form::settleFocus, Qt::QueuedConnection);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void Form::settleFocus()
{
    settlePending_ = false;
    QWidget *focused = focusWidget();
    if (!focused || focused == this || (focused->isVisibleTo(this) && focused->isEnabled()))
        return;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    focused->clearFocus();
}

QWidget *Form::client() const { return client_; }

QMenuBar *Form::menuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        menuBar_->setNativeMenuBar(false);
        auto *style = new MenuBarStyle;
        style->setParent(menuBar_);
        menuBar_->setStyle(style);
        static_cast<QVBoxLayout *>(layout())->setMenuBar(menuBar_);
        layout()->activate();
    }
    return menuBar_;
}

void Form::setBackColor(const QColor &c)
{
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, c);
    client_->setPalette(pal);
}

void Form::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    client_->update();
}

void Form::refresh()
{
    // Only the client area: what else has changed since the last frame (the menu bar, a frame
    // drawn around the client area) was marked for an update and goes out in the same repaint,
    // which paints everything pending; what has not changed is not painted again.
    client_->repaint();
    emit refreshed();
}

void Form::paintEvent(QPaintEvent *)
{
    if (frame_ != FrameKind::Thin)
        return;
    QPainter p(this);
    outline(p, rect(), Qt::black);
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    firstFramePending_ = true;
}

void Form::closeEvent(QCloseEvent *e)
{
    e->ignore();
    if (!destroyed_)
        emit closeRequested();
}

void Form::destroyWindow()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    hide();
    destroy();
}

QImage Form::grabClient() { return client_->grab().toImage(); }

QImage Form::renderClient()
{
    QImage image(client_->size(), QImage::Format_RGB32);
    client_->render(&image);
    return image;
}

} // namespace platform
