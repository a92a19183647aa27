#pragma once
#include "platform/dbpush.h"
#include "platform/dbttip.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/layout.h"
#include "platform/menuitem.h"
#include "platform/picturebox.h"

#include <QPushButton>
#include <QStringList>
#include <array>

namespace fib {

using platform::Kind;
using platform::kNoTab;

// The controls of the main window in the order the window creates them.
inline constexpr std::array<platform::ControlSpec, 14> kMainControls{{
    {"Picture1", Kind::PictureHolder, 285, 4725, 675, 585, false, 4, "balloon.bmp"},
    {"DBPush4", Kind::PictureButton, 1170, 15, 585, 600, true, 1, "DBTTip:Print Excuse"},
    {"DBPush3", Kind::PictureButton, 1755, 15, 570, 600, true, 9, "DBTTip: About Me"},
    {"DBPush2", Kind::PictureButton, 585, 15, 585, 600, true, 8, "DBTTip: Make Excuses"},
    {"DBPush1", Kind::PictureButton, 0, 15, 585, 600, true, 7, "DBTTip: Exit "},
    {"DBTTip1", Kind::TooltipControl, 2430, 4875, 1755, 915, false, kNoTab, ""},
    {"Picture3", Kind::PictureHolder, 1755, 4995, 600, 420, false, 6, "talk_b.bmp"},
    {"Picture2", Kind::PictureHolder, 1110, 4950, 630, 400, false, 5, "talk_a.bmp"},
    {"Command1", Kind::PushButton, 1500, 3165, 540, 390, false, 0, "OK"},
    {"Picture7", Kind::PictureBox, 0, 615, 3630, 3630, false, 3, "splash.bmp"},
    {"Label2", Kind::TextLabel, 2310, 15, 1350, 585, true, 11, "Quillmoor   Software"},
    {"Label1", Kind::TextLabel, 525, 855, 2670, 495, true, 10, "Go Ahead, Make An Excuse!!"},
    {"Label3", Kind::TextLabel, -15, 0, 3645, 630, false, 2,
     "                 Thanks For Using                                    Fibwright 1.23"
     "                              fibwright@example.com"},
    {"mnuhelp", Kind::MenuItem, 0, 0, 0, 0, true, kNoTab, "&Help"},
}};

inline constexpr int kMainClientWidth = 3630;
inline constexpr int kMainClientHeight = 4230;

inline const QString kPromptText = QStringLiteral("Go Ahead, Make An Excuse!");

// The main window: the cartoon face with its speech balloon, the button row, the publisher
// label and the Help menu. Its controls keep their design names.
class Main : public platform::Form {
    Q_OBJECT
public:
    Main();

    void Form_Load();

    // Shows or hides a control as one step of a layout switch.
    void setShown(QWidget *control, bool shown);

    // About Me and OK.
    void DBPush3_Click();
    void Command1_Click();

    platform::PictureBox *Picture1;
    platform::DBPush *DBPush4;
    platform::DBPush *DBPush3;
    platform::DBPush *DBPush2;
    platform::DBPush *DBPush1;
    platform::DBTTip *DBTTip1;
    platform::PictureBox *Picture3;
    platform::PictureBox *Picture2;
    QPushButton *Command1;
    platform::PictureBox *Picture7;
    platform::Label *Label2;
    platform::Label *Label1;
    platform::Label *Label3;
    platform::MenuItem *mnuhelp;

    // Working state of the Make Excuses request.
    QStringList Excuses;
    int ExcuseIndex = 0;

signals:
    // Every visibility assignment of a layout switch, as it happens (also when nothing changes).
    void controlShown(const QString &name, bool shown);
};

} // namespace fib
