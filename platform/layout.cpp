#include "layout.h"

#include "twips.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

void place(QWidget *w, const ControlSpec &spec)
{
    w->setObjectName(nameOf(spec));
    w->setGeometry(rectFromTwips(spec.left, spec.top, spec.width, spec.height));
    w->setVisible(spec.shown);
}

void applyTabOrder(std::span<const ControlSpec> specs, const QHash<QString, QWidget *> &widgets)
{
    std::vector<const ControlSpec *> order;
    for (const ControlSpec &s : specs)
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
