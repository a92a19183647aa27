#pragma once
#include <QRect>
#include <cmath>

namespace platform {

// Layouts are designed in twips; the screen has 15 twips a pixel (96 dots per inch).
inline constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips)
{
    // Round half away from zero, so -15 is -1 and the odd hidden 400 becomes 27.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

inline int pxF(float twips) { return int(std::lround(twips / float(kTwipsPerPixel))); }

constexpr QRect rectFromTwips(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace platform
