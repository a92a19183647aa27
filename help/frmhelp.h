#pragma once
#include "platform/dbpush.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/picturebox.h"

#include <array>

namespace fib {
class Program;

using platform::Kind;
using platform::kNoTab;

inline constexpr std::array<platform::ControlSpec, 11> kHelpControls{{
    {"lblHelp", Kind::TextLabel, 0, 0, 7215, 375, true, kNoTab, "Help On Fibwright 1.23"},
    {"Label1", Kind::TextLabel, 0, 360, 7230, 375, true, kNoTab, "From The Main Program You Have The Following Options:"},
    {"imgExit", Kind::ImageBox, 0, 840, 525, 525, true, kNoTab, "btn_exit.bmp"},
    {"lblExit", Kind::TextLabel, 600, 960, 4335, 255, true, kNoTab, "Click This Button To Exit And Return To Windows."},
    {"imgReveal", Kind::ImageBox, 0, 1590, 510, 510, true, kNoTab, "btn_excuse.bmp"},
    {"lblReveal", Kind::TextLabel, 600, 1560, 6495, 615, true, kNoTab,
     "Click This Button To Have Fibwright Generate An Excuse For Yourself. Feel Free To Use The Excuses At Your "
     "Own Risk! If You Need An Excuse In Written Form, This Can Be Done As Well!"},
    {"imgPrinter", Kind::ImageBox, 15, 2355, 510, 510, true, kNoTab, "btn_print.bmp"},
    {"lblPrinter", Kind::TextLabel, 600, 2400, 6255, 390, true, kNoTab,
     "Click On This Button To Have A \"Bonafide\" Excuse Written Out, Ready To Give To Your Boss, Spouse, etc. "
     "(No Guarantees Apply)!"},
    {"imgAbout", Kind::ImageBox, 15, 3135, 525, 525, true, kNoTab, "btn_about.bmp"},
    {"lblAbout", Kind::TextLabel, 600, 3270, 5535, 255, true, kNoTab,
     "This Button Tells You A Little More \"About\" Fibwright 1.23"},
    {"DBPush1", Kind::PictureButton, 2625, 3720, 1560, 555, true, 0, " Vendor      Version"},
}};

inline constexpr int kHelpClientWidth = 7200;
inline constexpr int kHelpClientHeight = 4410;

// The help window: the four buttons of the main window, each with a sentence about it.
class frmHelp : public platform::Form {
    Q_OBJECT
public:
    frmHelp();
    void Form_Load();

    platform::Label *lblHelp;
    platform::Label *Label1;
    platform::PictureBox *imgExit;
    platform::Label *lblExit;
    platform::PictureBox *imgReveal;
    platform::Label *lblReveal;
    platform::PictureBox *imgPrinter;
    platform::Label *lblPrinter;
    platform::PictureBox *imgAbout;
    platform::Label *lblAbout;
    platform::DBPush *DBPush1;
};

// The Help command of the main window, and the help window's return button.
void mnuhelp_Click(Program &p);
void frmHelp_DBPush1_Click(Program &p);

} // namespace fib
