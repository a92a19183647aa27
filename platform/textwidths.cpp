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
    const QString &key = keys_.emplaceBack(run.toString());
    const qreal width = fm_.horizontalAdvance(key);
    widths_.insert(key, width);
    return width;
}

qreal TextWidths::line(QStringView line)
{
    // No script joins letters across a blank, and the faces kern a few pairs with the space but
    // only closer (space-A in Liberation Sans), so a line drawn whole is at most this wide.
    qreal width = 0;
    for (qsizetype begin = 0; begin < line.size();) {
        qsizetype end = begin;
        if (line[begin] == QLatin1Char(' ')) {
            while (end < line.size() && line[end] == QLatin1Char(' '))
                ++end;
        } else if (end = line.indexOf(QLatin1Char(' '), begin); end == -1) {
            end = line.size();
        }
        width += run(line.sliced(begin, end - begin));
        begin = end;
    }
    return width;
}

} // namespace platform
