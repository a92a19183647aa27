#pragma once
#include "platform/dbpush.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/layout.h"

#include <array>

namespace fib {
class Program;

using platform::Kind;
using platform::kNoTab;

inline constexpr std::array<platform::ControlSpec, 7> kNoteControls{{
    {"lblDeskOf", Kind::TextLabel, 2595, 60, 2970, 255, true, kNoTab, "lblDeskOf"},
    {"lblTo", Kind::TextLabel, 1080, 330, 4095, 405, true, kNoTab, "lblTo"},
    {"lblFrom", Kind::TextLabel, 2010, 915, 3255, 390, true, kNoTab, "lblFrom"},
    {"lblReason", Kind::TextLabel, 240, 1455, 4995, 1875, true, kNoTab, "lblReason"},
    {"lblSincerely", Kind::TextLabel, 1245, 4005, 3390, 480, true, kNoTab, "lblSincerely"},
    {"DBPush1", Kind::PictureButton, 480, 3960, 435, 270, true, 6, "Hi"},
    {"DBPush2", Kind::PictureButton, 480, 4230, 435, 255, true, 4, "Bye"},
}};

inline constexpr int kNoteClientWidth = 5610;
inline constexpr int kNoteClientHeight = 4500;

// The cursive face of the note's labels, "Script" 24 point bold.
QFont scriptFont();

// The note window: the lined-paper template with the five texts of the note laid over it.
class excuseme : public platform::Form {
    Q_OBJECT
public:
    excuseme();

    platform::Label *lblDeskOf;
    platform::Label *lblTo;
    platform::Label *lblFrom;
    platform::Label *lblReason;
    platform::Label *lblSincerely;
    platform::DBPush *DBPush1;
    platform::DBPush *DBPush2;
};

// The job title of the printed note.
inline const QString kNoteJobTitle = QStringLiteral("Fibwright note");

// Hi (print and return, centred) and Bye (return without printing).
void excuseme_DBPush1_Click(Program &p);
void excuseme_DBPush2_Click(Program &p);

} // namespace fib
