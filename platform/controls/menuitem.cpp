/*
 * Keeps one menu bar action in step with its caption and passes its trigger on as clicked(); a
 * separator stands before the action just while the caption begins with a backspace.
 */
#include "menuitem.h"

#include <QAction>
#include <QMenuBar>

namespace platform {

MenuItem::MenuItem(QMenuBar *bar, const QString &caption) : QObject(bar), bar_(bar)
{
    action_ = bar->addAction(QString());
    connect(action_, &QAction::triggered, this, &MenuItem::clicked);
    // Needs action_ made first, as the separator is inserted before it.
    setCaption(caption);
}

void MenuItem::setCaption(const QString &caption)
{
    caption_ = caption;
    const bool right = caption.startsWith(QChar(8));
    if (right && !rightAlign_) {
        // The menu bar's style puts whatever follows a separator at the right end.
        rightAlign_ = new QAction(this);
        rightAlign_->setSeparator(true);
        bar_->insertAction(action_, rightAlign_);
    } else if (!right && rightAlign_) {
        bar_->removeAction(rightAlign_);
        delete rightAlign_;
        rightAlign_ = nullptr;
    }
    // Only the shown text loses the backspace; caption_ keeps it for caption().
    action_->setText(right ? caption.mid(1) : caption);
}

void MenuItem::setEnabled(bool on) { action_->setEnabled(on); }
bool MenuItem::isEnabled() const { return action_->isEnabled(); }

} // namespace platform
