#pragma once
#include <QString>

namespace platform {

// What is wrong, in the program's words, with the Qt variables that set how large everything is
// drawn (QT_FONT_DPI, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS); empty where each is unset, is a
// value Qt leaves alone, or is one a screen can have (a quarter of the layout's size up to eight
// times it). Read before QApplication exists: Qt takes such a value as it is, and makes windows of
// tens of thousands of pixels, or of none, without a word.
QString impossibleScaling();

} // namespace platform
