/*
 * Carries a window's frame from the guess made in placeBy to the looks that follow, and reports a
 * correction only when the drawn frame differs.
 */
#include "framechoice.h"

namespace platform {

std::optional<QMargins> frameOnceMapped(const FrameLook &look)
{
    if (!look.managerSetsExtents)
        return look.frameWindow;
    return look.extents;
}

bool FrameChoice::ask(bool managerLeftUnanswered) const { return titled_ && !lastSeen_ && !managerLeftUnanswered; }

QMargins FrameChoice::placeBy(const std::optional<QMargins> &answer)
{
    placedBy_ = lastSeen_ ? *lastSeen_ : answer.value_or(QMargins());
    looking_ = true;
    return placedBy_;
}

std::optional<QMargins> FrameChoice::seen(const FrameLook &look)
{
    const std::optional<QMargins> m = frameOnceMapped(look);
    if (!looking_ || !m)
        return std::nullopt;
    // Stored even when it matches the guess, so the next placeBy starts from it.
    lastSeen_ = *m;
    if (*m == placedBy_)
        return std::nullopt;
    looking_ = false;
    return m;
}

} // namespace platform
