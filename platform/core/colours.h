#pragma once
#include <QColor>
#include <cstdint>

namespace platform {

// A colour as the layouts write it, &H00BBGGRR: Bgr{0x000000FF} is red, Bgr{0x00FF0000} blue.
struct Bgr {
    std::uint32_t value;

    constexpr QRgb rgb() const
    {
        return 0xff000000u | ((value & 0xffu) << 16) | (value & 0xff00u) | ((value >> 16) & 0xffu);
    }
    QColor colour() const { return QColor::fromRgb(rgb()); }
    constexpr bool operator==(const Bgr &) const = default;
};

// The colours that more than one layout uses.
inline constexpr Bgr kBlack{0x00000000};
inline constexpr Bgr kWhite{0x00FFFFFF};
inline constexpr Bgr kLightGrey{0x00C0C0C0};
inline constexpr Bgr kDarkGrey{0x00808080};
inline constexpr Bgr kBlue{0x00FF0000};

// The classic standard colour scheme's system colours: the ground and the text of labels and text
// boxes that have no colours of their own.
inline constexpr Bgr kSystemWindow = kWhite;
inline constexpr Bgr kSystemWindowText = kBlack;

// The tooltip panel's ground, a light yellow.
inline constexpr Bgr kTooltipYellow{0x00C0FFFF};

} // namespace platform
