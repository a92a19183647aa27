#include "pic.h"

namespace {
QImage drawNoteTemplate() { return pic::canvas(375, 300, pic::White); }
const pic::Register note("note.bmp", drawNoteTemplate);
} // namespace
