#include "pic.h"

namespace {
QImage drawBalloonFrame() { return pic::canvas(250, 300, pic::DarkGrey); }
QImage drawTalkA() { return pic::canvas(250, 300, pic::DarkGrey); }
QImage drawTalkB() { return pic::canvas(250, 300, pic::DarkGrey); }
QImage drawIcon() { return pic::canvas(32, 32, pic::DarkRed); }

const pic::Register balloon("balloon.bmp", drawBalloonFrame);
const pic::Register talkA("talk_a.bmp", drawTalkA);
const pic::Register talkB("talk_b.bmp", drawTalkB);
const pic::Register icon("fibwright.ico", drawIcon);
} // namespace
