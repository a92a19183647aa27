/*
 * Filters the events of a window's whole widget tree: watch() covers the widgets present,
 * eventFilter() adds later ones and answers tooltip requests from their tags.
 */
#include "dbttip.h"

#include <QChildEvent>
#include <QHelpEvent>
#include <QToolTip>

namespace platform {

namespace {
const QString kPrefix = QStringLiteral("DBTTip:");
}

DBTTip::DBTTip(QWidget *window, QWidget *parent) : QWidget(parent), window_(window)
{
    hide();
    watch(window);
}

// "DBTTip:Save" gives "Save"; without the prefix the result is empty, meaning no tip.
QString DBTTip::tipFor(const QString &tag) { return tag.startsWith(kPrefix) ? tag.mid(kPrefix.size()) : QString(); }

void DBTTip::watch(QObject *o)
{
    // Qt keeps one entry per filter, so watching a widget twice is harmless.
    o->installEventFilter(this);
    for (QObject *child : o->children())
        if (child->isWidgetType())
            watch(child);
}

bool DBTTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction, so only its QObject part is used here.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && child != this)
            watch(child);
    } else if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        const QString tip = tipFor(watched->property("tag").toString());
        if (tip.isEmpty())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), tip, static_cast<QWidget *>(watched));
        return true;
    }
    return false;
}

} // namespace platform
