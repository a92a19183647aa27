#pragma once
#include "platform/controls/dbpush.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/layout.h"
#include "platform/controls/textbox.h"

#include <array>

namespace fib {
class Windows;

inline constexpr int kNameLength = 20;
inline constexpr platform::Bgr kQuestionYellow{0x0080FFFF};

// clang-format off
inline constexpr std::array<platform::ControlRow, 8> kExcuseInfoControls{{
    {.name = "lblWhoFrom", .kind = platform::Kind::TextLabel, .box = {0, 0, 3135, 255}, .caption = "This Note Excuses:",
     .back = kQuestionYellow, .fore = platform::kBlack, .font = platform::kRegularFont, .framed = true,
     .align = platform::Align::Centre},
    {.name = "txtWhoFrom", .kind = platform::Kind::TextBox, .box = {-30, 225, 3135, 375}, .tab = 0,
     .back = platform::kWhite, .font = platform::kRegularFont, .maxLength = kNameLength},
    {.name = "DBPush1", .kind = platform::Kind::PictureButton, .box = {-15, 570, 3135, 495}, .tab = 3,
     .caption = "Yes, I Want This Excuse", .picture = "tile_yes.bmp", .back = platform::kLightGrey,
     .fore = platform::kBlack},
    {.name = "lblWhoTo", .kind = platform::Kind::TextLabel, .box = {0, 1080, 3135, 270},
     .caption = "This Excuse Is Being Sent To:", .back = kQuestionYellow, .font = platform::kRegularFont,
     .framed = true, .align = platform::Align::Centre},
    {.name = "txtTo", .kind = platform::Kind::TextBox, .box = {0, 1320, 3135, 375}, .tab = 1,
     .font = platform::kRegularFont, .maxLength = kNameLength},
    {.name = "DBPush2", .kind = platform::Kind::PictureButton, .box = {0, 1680, 3135, 495}, .tab = 4,
     .caption = "No, Don't Give This Excuse", .picture = "tile_no.bmp", .back = platform::kLightGrey,
     .fore = platform::kBlack},
    {.name = "lblDesk", .kind = platform::Kind::TextLabel, .box = {0, 2160, 3135, 255},
     .caption = "This Excuse Is From The Desk Of:", .back = kQuestionYellow, .font = platform::kRegularFont,
     .framed = true, .align = platform::Align::Centre},
    {.name = "txtDesk", .kind = platform::Kind::TextBox, .box = {0, 2400, 3135, 375}, .tab = 2,
     .font = platform::kRegularFont, .maxLength = kNameLength},
}};
// clang-format on

// The excuse information dialog: whom the note excuses, to whom it goes, from whose desk.
class frmExcuseInfo : public platform::FormWith<kExcuseInfoControls> {
    Q_OBJECT
public:
    frmExcuseInfo();

    platform::Label *const lblWhoFrom = get<platform::Label>("lblWhoFrom");
    platform::TextBox *const txtWhoFrom = get<platform::TextBox>("txtWhoFrom");
    platform::DBPush *const DBPush1 = get<platform::DBPush>("DBPush1");
    platform::Label *const lblWhoTo = get<platform::Label>("lblWhoTo");
    platform::TextBox *const txtTo = get<platform::TextBox>("txtTo");
    platform::DBPush *const DBPush2 = get<platform::DBPush>("DBPush2");
    platform::Label *const lblDesk = get<platform::Label>("lblDesk");
    platform::TextBox *const txtDesk = get<platform::TextBox>("txtDesk");

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool shownBefore_ = false;
};

// Print Excuse, a button of Main: it opens this dialog.
namespace Main_handlers {
void DBPush4_Click(Windows &w);
} // namespace Main_handlers

// frmExcuseInfo's handlers.
namespace frmExcuseInfo_handlers {
void DBPush1_Click(Windows &w); // Yes: the note, filled in
void DBPush2_Click(Windows &w); // No: back to Main
} // namespace frmExcuseInfo_handlers

// The upper-casing of the note's heading: full Unicode rules of the platform.
QString upperCased(const QString &text);
// A name as the note addresses it: followed by a comma, unless there is none.
QString withComma(const QString &name);
// The excuse as the note gives it: between a grave accent and an apostrophe.
QString quoted(const QString &excuse);

} // namespace fib
