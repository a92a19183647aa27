#include "layout.h"

#include "label.h"
#include "twips.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform {

void placeAll(std::span<const ControlSpec> rows, std::span<QWidget *const> widgets)
{
    Q_ASSERT(rows.size() == widgets.size());
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (size_t i = 0; i < rows.size(); ++i) {
        QWidget *w = widgets[i];
        if (!w)
            continue;
        const ControlSpec &row = rows[i];
        w->setObjectName(nameOf(row));
        w->setGeometry(rectFromTwips(row.left, row.top, row.width, row.height));
        w->setVisible(row.shown);
        if (auto *label = qobject_cast<Label *>(w))
            label->setCaption(contentOf(row));
        if (row.tab != kNoTab && w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(row.tab, w);
    }
    // Lowered last to first, so the labels keep their creation order among themselves.
    for (size_t i = widgets.size(); i-- > 0;)
        if (qobject_cast<Label *>(widgets[i]))
            widgets[i]->lower();
    std::stable_sort(tabOrder.begin(), tabOrder.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

} // namespace platform
