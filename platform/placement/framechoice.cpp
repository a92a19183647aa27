/*
 * Stateless rules that pick a window's frame margins before and after it is mapped.
 */
#include "framechoice.h"

namespace platform {

bool askForFrame(bool titled, bool frameSeenBefore, bool managerLeftUnanswered)
{
    return titled && !frameSeenBefore && !managerLeftUnanswered;
}

QMargins frameBeforeMap(const std::optional<QMargins> &seenBefore, const std::optional<QMargins> &answer)
{
    if (seenBefore)
        return *seenBefore;
    return answer.value_or(QMargins());
}

std::optional<QMargins> frameOnceMapped(const FrameLook &look)
{
    if (!look.managerSetsExtents)
        return look.frameWindow;
    // Can be empty even when frameWindow is set; the caller then keeps watching.
    return look.extents;
}

} // namespace platform
