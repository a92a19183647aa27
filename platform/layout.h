#pragma once
#include "colours.h"
#include "fonts.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
class Form;

enum class Kind { PictureHolder, PictureButton, TooltipControl, PushButton, PictureBox, ImageBox, TextLabel, TextBox, MenuItem };
enum class Align { Left, Centre };

inline constexpr int kNoTab = -1;

// A control's rectangle in twips from the client area's top-left corner.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

// One control of a window's layout: everything its design says of it. What a row leaves out is
// the control's own default: shown, no tab stop, no caption, tag or picture, the default font,
// no frame, left-aligned, opaque; without colours of its own a label or text box has the system
// window colours, a picture button a light-grey face and black caption, a push button the
// standard button colours.
struct ControlRow {
    std::string_view name;
    Kind kind;
    Box box = {};
    bool shown = true;
    int tab = kNoTab;          // place in the keyboard order
    bool tabStop = true;       // false: takes the focus when clicked, never by Tab
    std::string_view caption = {};
    std::string_view tag = {};
    std::string_view picture = {}; // a picture of the program's resources, by file name
    std::optional<Bgr> back = {};
    std::optional<Bgr> fore = {};
    LayoutFont font = kDefaultFont;
    bool framed = false;       // a thin single-line frame
    Align align = Align::Left;
    bool transparent = false;  // the window's picture shows through the label
    int maxLength = 0;         // text boxes: the most characters the user can enter (0: no limit)
};

// Builds every control of a window from its table, in the table's order: each is made by its
// kind, named, placed, shown or hidden, and given the row's appearance; text labels go beneath
// every other control (labels have no window of their own); the keyboard focus runs in rising
// tab position. Returns the control of each row at the same place.
std::vector<QObject *> buildControls(Form &form, std::span<const ControlRow> rows);

// The row of `name` in `rows`; a name that is not there stops the compilation.
consteval std::size_t rowOf(std::span<const ControlRow> rows, std::string_view name)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
            return i;
    throw "no control of this name in the window's table";
}

// The controls of one window built from its table `Table`, reached by name:
//   Controls<kMainControls> c{form};  c.get<DBPush>("DBPush4")
// The name is looked up when the program is compiled, the type checked when the window is built.
template <const auto &Table>
class Controls {
public:
    struct Name {
        std::size_t row;
        consteval Name(const char *name) : row(rowOf(Table, name)) {}
    };

    explicit Controls(Form &form) : built_(buildControls(form, Table)) {}

    template <class T>
    T *get(Name name) const
    {
        auto *control = qobject_cast<T *>(built_[name.row]);
        if (!control)
            qFatal("control %s is not of the type asked for", Table[name.row].name.data());
        return control;
    }

private:
    std::vector<QObject *> built_;
};

QString toQString(std::string_view s);

// A picture of the program's resources (":/name.bmp", ":/name.ico"), as a control shows it.
QPixmap readPicture(const QString &resource);
// An icon of the program's resources, as a window's title bar shows it.
QIcon readIcon(const QString &resource);
// Its image, on any thread; read once, it leaves the image plugin loaded for the next time.
QImage readIconImage(const QString &resource);

} // namespace platform
