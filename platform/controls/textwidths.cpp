/*
 * Looks each run up in a memo and shapes it only when absent.
 */
#include "textwidths.h"

namespace platform {

qreal TextWidths::run(QStringView run)
{
    if (run.isEmpty())
        return 0;
    if (const auto found = widths_.constFind(run); found != widths_.constEnd())
        return *found;
    if (widths_.size() >= kMaxEntries) {
        widths_.clear();
        keys_.clear();
    }
    // A growing keys_ moves its strings but not their character data, so the views in widths_ stay
    // valid.
    const QString &key = keys_.emplaceBack(run.toString());
    const qreal width = fm_.horizontalAdvance(key);
    widths_.insert(key, width);
    return width;
}

} // namespace platform
