#include "pic.h"

namespace {
QImage drawBtnExit() { return pic::canvas(33, 33, pic::LightGrey); }
QImage drawBtnExcuse() { return pic::canvas(32, 32, pic::LightGrey); }
QImage drawBtnPrint() { return pic::canvas(32, 32, pic::LightGrey); }
QImage drawBtnAbout() { return pic::canvas(33, 33, pic::LightGrey); }
QImage drawTileYes() { return pic::canvas(28, 28, pic::LightGrey); }
QImage drawTileNo() { return pic::canvas(28, 28, pic::LightGrey); }

const pic::Register exitPicture("btn_exit.bmp", drawBtnExit);
const pic::Register excusePicture("btn_excuse.bmp", drawBtnExcuse);
const pic::Register printPicture("btn_print.bmp", drawBtnPrint);
const pic::Register aboutPicture("btn_about.bmp", drawBtnAbout);
const pic::Register yesTile("tile_yes.bmp", drawTileYes);
const pic::Register noTile("tile_no.bmp", drawTileNo);
} // namespace
