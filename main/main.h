#pragma once
#include "platform/controls/dbpush.h"
#include "platform/controls/dbttip.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/layout.h"
#include "platform/controls/menuitem.h"
#include "platform/controls/picturebox.h"

#include <QPushButton>
#include <array>

namespace fib {
class Windows;

// The controls of the main window in the order the window creates them.
// clang-format off
inline constexpr std::array<platform::ControlRow, 14> kMainControls{{
    {.name = "Picture1", .kind = platform::Kind::PictureHolder, .box = {285, 4725, 675, 585}, .shown = false, .tab = 4,
     .picture = "balloon.bmp"},
    {.name = "DBPush4", .kind = platform::Kind::PictureButton, .box = {1170, 15, 585, 600}, .tab = 1,
     .tag = "DBTTip:Print Excuse", .picture = "btn_print.bmp", .back = platform::kLightGrey},
    {.name = "DBPush3", .kind = platform::Kind::PictureButton, .box = {1755, 15, 570, 600}, .tab = 9,
     .tag = "DBTTip: About Me", .picture = "btn_about.bmp", .back = platform::kLightGrey},
    {.name = "DBPush2", .kind = platform::Kind::PictureButton, .box = {585, 15, 585, 600}, .tab = 8,
     .tag = "DBTTip: Make Excuses", .picture = "btn_excuse.bmp", .back = platform::kLightGrey},
    {.name = "DBPush1", .kind = platform::Kind::PictureButton, .box = {0, 15, 585, 600}, .tab = 7,
     .tag = "DBTTip: Exit ", .picture = "btn_exit.bmp", .back = platform::kLightGrey},
    {.name = "DBTTip1", .kind = platform::Kind::TooltipControl, .box = {2430, 4875, 1755, 915}, .shown = false},
    {.name = "Picture3", .kind = platform::Kind::PictureHolder, .box = {1755, 4995, 600, 420}, .shown = false, .tab = 6,
     .picture = "talk_b.bmp"},
    {.name = "Picture2", .kind = platform::Kind::PictureHolder, .box = {1110, 4950, 630, 400}, .shown = false, .tab = 5,
     .picture = "talk_a.bmp"},
    {.name = "Command1", .kind = platform::Kind::PushButton, .box = {1500, 3165, 540, 390}, .shown = false, .tab = 0,
     .caption = "OK", .back = platform::kDarkGrey},
    {.name = "Picture7", .kind = platform::Kind::PictureBox, .box = {0, 615, 3630, 3630}, .shown = false, .tab = 3,
     .picture = "splash.bmp", .framed = true},
    {.name = "Label2", .kind = platform::Kind::TextLabel, .box = {2310, 15, 1350, 585}, .tab = 11,
     .caption = "Quillmoor   Software", .back = platform::kLightGrey, .fore = platform::kBlue,
     .font = {platform::kSansSerif, 12, platform::Bold | platform::Italic}, .framed = true},
    {.name = "Label1", .kind = platform::Kind::TextLabel, .box = {525, 855, 2670, 495}, .tab = 10,
     .caption = "Go Ahead, Make An Excuse!!"},
    {.name = "Label3", .kind = platform::Kind::TextLabel, .box = {-15, 0, 3645, 630}, .shown = false, .tab = 2,
     .caption = "                 Thanks For Using                                    Fibwright 1.23"
                "                              fibwright@example.com",
     .back = platform::kDarkGrey, .fore = platform::kBlack, .framed = true},
    {.name = "mnuhelp", .kind = platform::Kind::MenuItem, .caption = "&Help"},
}};
// clang-format on

// What the commands write into the balloon (the start-up text above has two exclamation marks).
inline const QString kPromptText = QStringLiteral("Go Ahead, Make An Excuse!");

// The main window: the cartoon face with its speech balloon, the button row, the publisher
// label and the Help menu. Its controls keep their design names.
class Main : public platform::FormWith<kMainControls> {
    Q_OBJECT
public:
    Main();

    // What the about layout shows, in words: the splash and the thanks above it.
    QString aboutText() const;

    // Whether the controls are in the home layout (not the busy or the about layout).
    bool inHomeLayout() const;
    // Ctrl+C: the current excuse, the caption of Label1, on the clipboard as text; only in the
    // home layout, where it changes nothing on screen.
    void copyExcuse();

    platform::PictureBox *const Picture1 = get<platform::PictureBox>("Picture1");
    platform::DBPush *const DBPush4 = get<platform::DBPush>("DBPush4");
    platform::DBPush *const DBPush3 = get<platform::DBPush>("DBPush3");
    platform::DBPush *const DBPush2 = get<platform::DBPush>("DBPush2");
    platform::DBPush *const DBPush1 = get<platform::DBPush>("DBPush1");
    platform::DBTTip *const DBTTip1 = get<platform::DBTTip>("DBTTip1");
    platform::PictureBox *const Picture3 = get<platform::PictureBox>("Picture3");
    platform::PictureBox *const Picture2 = get<platform::PictureBox>("Picture2");
    QPushButton *const Command1 = get<QPushButton>("Command1");
    platform::PictureBox *const Picture7 = get<platform::PictureBox>("Picture7");
    platform::Label *const Label2 = get<platform::Label>("Label2");
    platform::Label *const Label1 = get<platform::Label>("Label1");
    platform::Label *const Label3 = get<platform::Label>("Label3");
    platform::MenuItem *const mnuhelp = get<platform::MenuItem>("mnuhelp");
};

// Main's handlers. Its other commands live with their features, in this namespace too: Exit
// (DBPush1) in app/program.h, Make Excuses (DBPush2) in excuse/makeexcuse.h, Print Excuse (DBPush4)
// in note/frmexcuseinfo.h, Help (mnuhelp) in help/frmhelp.h.
namespace Main_handlers {
void Form_Load(Windows &w);
void DBPush3_Click(Windows &w); // About Me
void Command1_Click(Windows &w); // OK, back from the about layout
} // namespace Main_handlers

} // namespace fib
