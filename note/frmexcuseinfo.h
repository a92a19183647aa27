#pragma once
#include "platform/dbpush.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/textbox.h"

#include <array>

namespace fib {
class Program;

using platform::Kind;
using platform::kNoTab;

inline constexpr std::array<platform::ControlSpec, 8> kExcuseInfoControls{{
    {"lblWhoFrom", Kind::TextLabel, 0, 0, 3135, 255, true, kNoTab, "This Note Excuses:"},
    {"txtWhoFrom", Kind::TextBox, -30, 225, 3135, 375, true, 0, ""},
    {"DBPush1", Kind::PictureButton, -15, 570, 3135, 495, true, 3, "Yes, I Want This Excuse"},
    {"lblWhoTo", Kind::TextLabel, 0, 1080, 3135, 270, true, kNoTab, "This Excuse Is Being Sent To:"},
    {"txtTo", Kind::TextBox, 0, 1320, 3135, 375, true, 1, ""},
    {"DBPush2", Kind::PictureButton, 0, 1680, 3135, 495, true, 4, "No, Don't Give This Excuse"},
    {"lblDesk", Kind::TextLabel, 0, 2160, 3135, 255, true, kNoTab, "This Excuse Is From The Desk Of:"},
    {"txtDesk", Kind::TextBox, 0, 2400, 3135, 375, true, 2, ""},
}};

inline constexpr int kExcuseInfoClientWidth = 3120;
inline constexpr int kExcuseInfoClientHeight = 2760;
inline constexpr int kNameLength = 20;

// The excuse information dialog: whom the note excuses, to whom it goes, from whose desk.
class frmExcuseInfo : public platform::Form {
    Q_OBJECT
public:
    frmExcuseInfo();

    platform::Label *lblWhoFrom;
    platform::TextBox *txtWhoFrom;
    platform::DBPush *DBPush1;
    platform::Label *lblWhoTo;
    platform::TextBox *txtTo;
    platform::DBPush *DBPush2;
    platform::Label *lblDesk;
    platform::TextBox *txtDesk;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool shownBefore_ = false;
};

// Print Excuse on the main window; Yes and No of the dialog.
void DBPush4_Click(Program &p);
void frmExcuseInfo_DBPush1_Click(Program &p);
void frmExcuseInfo_DBPush2_Click(Program &p);

// The upper-casing of the note's heading: full Unicode rules of the platform.
QString upperCased(const QString &text);

} // namespace fib
