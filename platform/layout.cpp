#include "layout.h"

#include "twips.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

void place(QWidget *w, const ControlSpec &row)
{
    w->setObjectName(nameOf(row));
    w->setGeometry(rectFromTwips(row.left, row.top, row.width, row.height));
    w->setVisible(row.shown);
}

void applyTabOrder(std::span<const ControlSpec> rows, const QHash<QString, QWidget *> &widgets)
{
    std::vector<const ControlSpec *> order;
    for (const ControlSpec &s : rows)
        if (s.tab != kNoTab)
            order.push_back(&s);
    std::stable_sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->tab < b->tab; });
    QWidget *previous = nullptr;
    for (const ControlSpec *s : order) {
        QWidget *w = widgets.value(nameOf(*s));
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace platform
