#pragma once
// One drawing function for each picture of the program; picturetool.cpp holds the table of
// which file each one becomes.
#include <QImage>

namespace pictures {

// draw_faces.cpp
QImage balloon();
QImage talkA();
QImage talkB();
QImage icon();

// draw_splash.cpp
QImage splash();

// draw_note.cpp
QImage noteTemplate();

// draw_small.cpp
QImage btnExit();
QImage btnExcuse();
QImage btnPrint();
QImage btnAbout();
QImage tileYes();
QImage tileNo();
QImage warning();

} // namespace pictures
