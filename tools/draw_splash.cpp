#include "pic.h"

namespace {
QImage drawSplash() { return pic::canvas(240, 240, pic::DarkYellow); }
const pic::Register splash("splash.bmp", drawSplash);
} // namespace
