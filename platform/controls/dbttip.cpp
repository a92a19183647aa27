/*
 * Filters the tooltip events of the parent's window, finds the DBPush under the mouse and shows
 * the text its tag carries, letting other events through.
 */
#include "dbttip.h"

#include "dbpush.h"
#include "fonts.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace platform {

namespace {
const QString kPrefix = QStringLiteral("DBTTip:");
}

DBTTip::DBTTip(QWidget *parent) : QWidget(parent)
{
    hide();
    // The parent must not be null.
    parent->window()->installEventFilter(this);
}

// "DBTTip:Save" gives "Save"; a bare "DBTTip:" gives an empty string, as an unprefixed tag does.
QString DBTTip::tipFor(const QString &tag) { return tag.startsWith(kPrefix) ? tag.mid(kPrefix.size()) : QString(); }

bool DBTTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *window = static_cast<QWidget *>(watched);
    auto *help = static_cast<QHelpEvent *>(event);
    // Null over bare window or another kind of widget, which leaves the tip empty.
    auto *control = qobject_cast<DBPush *>(window->childAt(help->pos()));
    const QString tip = control ? tipFor(control->tag()) : QString();
    if (tip.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), tip, control);
    // The panel, sized by Qt for a rasteriser line, holds a design line (fonts.h).
    for (QWidget *panel : QApplication::topLevelWidgets())
        if (panel->inherits("QTipLabel") && panel->isVisible())
            panel->setFixedHeight(panel->height() - rasterLineHeight(panel->font()) + designLineHeight(panel->font()));
    event->accept();
    // Keeps the window itself from handling the event.
    return true;
}

} // namespace platform
