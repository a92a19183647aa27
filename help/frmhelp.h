/*
 * Lays out the help window as a compile-time table and declares the handlers that swap it with
 * Main. kHelpControls is the template argument of frmHelp's base, and each pointer member then
 * finds its control there by name. mnuhelp_Click hides Main before it shows this window, and
 * DBPush1_Click does the reverse, so the two take turns on screen. Boxes are in units of 15 to the
 * pixel, so the 7200 by 4410 window is 480 by 294 pixels.
 */
#pragma once
#include "platform/controls/dbpush.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/layout.h"
#include "platform/controls/picturebox.h"

#include <array>

namespace fib {
class Windows;

// The lowest byte is red: 0x00404080 is red 128, green 64, blue 64. It backs the second band and
// colours the text of DBPush1.
inline constexpr platform::Bgr kHelpBandRed{0x00404080};

// clang-format off
inline constexpr std::array<platform::ControlRow, 11> kHelpControls{{
    {.name = "lblHelp", .kind = platform::Kind::TextLabel, .box = {0, 0, 7215, 375}, .caption = "Help On Fibwright 1.23",
     .back = platform::Bgr{0x00800000}, .fore = platform::kWhite, .font = {platform::kSansSerif, 12, platform::Bold},
     .framed = true, .align = platform::Align::Centre},
    {.name = "Label1", .kind = platform::Kind::TextLabel, .box = {0, 360, 7230, 375},
     .caption = "From The Main Program You Have The Following Options:", .back = kHelpBandRed, .fore = platform::kWhite,
     .font = {platform::kSansSerif, 9.75, platform::Bold | platform::Italic}, .framed = true,
     .align = platform::Align::Centre},
    {.name = "imgExit", .kind = platform::Kind::ImageBox, .box = {0, 840, 525, 525}, .picture = "btn_exit.bmp",
     .framed = true},
    {.name = "lblExit", .kind = platform::Kind::TextLabel, .box = {600, 960, 4335, 255},
     .caption = "Click This Button To Exit And Return To Windows.", .back = platform::kLightGrey},
    {.name = "imgReveal", .kind = platform::Kind::ImageBox, .box = {0, 1590, 510, 510}, .picture = "btn_excuse.bmp",
     .framed = true},
    {.name = "lblReveal", .kind = platform::Kind::TextLabel, .box = {600, 1560, 6495, 615},
     .caption = "Click This Button To Have Fibwright Generate An Excuse For Yourself. Feel Free To Use The Excuses "
                "At Your Own Risk! If You Need An Excuse In Written Form, This Can Be Done As Well!",
     .back = platform::kLightGrey},
    {.name = "imgPrinter", .kind = platform::Kind::ImageBox, .box = {15, 2355, 510, 510}, .picture = "btn_print.bmp",
     .framed = true},
    {.name = "lblPrinter", .kind = platform::Kind::TextLabel, .box = {600, 2400, 6255, 390},
     .caption = "Click On This Button To Have A \"Bonafide\" Excuse Written Out, Ready To Give To Your Boss, "
                "Spouse, etc. (No Guarantees Apply)!",
     .back = platform::kLightGrey},
    {.name = "imgAbout", .kind = platform::Kind::ImageBox, .box = {15, 3135, 525, 525}, .picture = "btn_about.bmp",
     .framed = true},
    {.name = "lblAbout", .kind = platform::Kind::TextLabel, .box = {600, 3270, 5535, 255},
     .caption = "This Button Tells You A Little More \"About\" Fibwright 1.23", .back = platform::kLightGrey},
    {.name = "DBPush1", .kind = platform::Kind::PictureButton, .box = {2625, 3720, 1560, 555}, .tab = 0,
     .caption = " Vendor      Version", .picture = "fibwright.bmp", .back = platform::kLightGrey,
     .fore = kHelpBandRed},
}};
// clang-format on

// The help window: the four buttons of the main window, each with a sentence about it.
class frmHelp : public platform::FormWith<kHelpControls> {
    Q_OBJECT
public:
    // The base and the pointer members below are ready before the body runs, so the body can use
    // them to centre the band texts and set the accessible names.
    frmHelp();

    // The window's words in reading order, each explanation after the button it explains.
    QString spokenText() const;

    // The string must match a .name in kHelpControls, and the type must suit that row's kind. This
    // caption also becomes the window's accessible name, since the title is empty.
    platform::Label *const lblHelp = get<platform::Label>("lblHelp");
    platform::Label *const Label1 = get<platform::Label>("Label1");
    // spokenText joins this picture's accessible name to the caption of lblExit: "The Exit button:
    // Click This Button To Exit And Return To Windows." The three pairs below work alike.
    platform::PictureBox *const imgExit = get<platform::PictureBox>("imgExit");
    platform::Label *const lblExit = get<platform::Label>("lblExit");
    platform::PictureBox *const imgReveal = get<platform::PictureBox>("imgReveal");
    platform::Label *const lblReveal = get<platform::Label>("lblReveal");
    platform::PictureBox *const imgPrinter = get<platform::PictureBox>("imgPrinter");
    platform::Label *const lblPrinter = get<platform::Label>("lblPrinter");
    platform::PictureBox *const imgAbout = get<platform::PictureBox>("imgAbout");
    platform::Label *const lblAbout = get<platform::Label>("lblAbout");
    // Also the window's Escape button, so the key leaves as a click does.
    platform::DBPush *const DBPush1 = get<platform::DBPush>("DBPush1");
};

// Help, the menu command of Main: it opens this window.
namespace Main_handlers {
// Resets Main's Label1 to kPromptText, so an excuse shown there is gone when the user comes back.
void mnuhelp_Click(Windows &w);
} // namespace Main_handlers

// frmHelp's handlers.
namespace frmHelp_handlers {
void Form_Load(Windows &w);
// Leaves Label1 alone, as mnuhelp_Click has already reset it.
void DBPush1_Click(Windows &w); // back to Main
} // namespace frmHelp_handlers

} // namespace fib
