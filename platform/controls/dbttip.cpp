#include "dbttip.h"

#include "dbpush.h"
#include "fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>
#include <QtMath>

namespace platform {

namespace {
const QString kPrefix = QStringLiteral("DBTTip:");
}

DBTTip::DBTTip(QWidget *parent) : QWidget(parent)
{
    hide();
    parent->window()->installEventFilter(this);
}

QString DBTTip::tipFor(const QString &tag) { return tag.startsWith(kPrefix) ? tag.mid(kPrefix.size()) : QString(); }

bool DBTTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *window = static_cast<QWidget *>(watched);
    auto *help = static_cast<QHelpEvent *>(event);
    auto *control = qobject_cast<DBPush *>(window->childAt(help->pos()));
    const QString tip = control ? tipFor(control->tag()) : QString();
    if (tip.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), tip, control);
    // Qt sizes the tip by the rasteriser's line height, which some Qt releases round to whole
    // pixels; the panel is as high as the font's design line makes it.
    for (QWidget *panel : QApplication::topLevelWidgets())
        if (panel->inherits("QTipLabel") && panel->isVisible()) {
            const int rasterLine = qCeil(QFontMetricsF(panel->font()).height());
            const int designLine = qCeil(lineMetrics(panel->font()).height());
            panel->setFixedHeight(panel->height() - rasterLine + designLine);
        }
    event->accept();
    return true;
}

} // namespace platform
