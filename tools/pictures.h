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

// draw_icons.cpp: the icon again, drawn for the icon theme's smaller and larger sizes
QImage icon16();
QImage icon22();
QImage icon24();
QImage icon48();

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
