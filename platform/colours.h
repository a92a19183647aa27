#pragma once
#include <QColor>
#include <cstdint>

namespace platform {

// Layout colours are written &H00BBGGRR.
constexpr QRgb fromBgr(std::uint32_t bbggrr)
{
    return 0xff000000u | ((bbggrr & 0xffu) << 16) | (bbggrr & 0xff00u) | ((bbggrr >> 16) & 0xffu);
}

inline QColor bgr(std::uint32_t bbggrr) { return QColor::fromRgb(fromBgr(bbggrr)); }

// The classic standard colour scheme's system colours.
inline constexpr QRgb kSystemWindow = 0xffffffffu;
inline constexpr QRgb kSystemWindowText = 0xff000000u;

} // namespace platform
