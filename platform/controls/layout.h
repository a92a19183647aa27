#pragma once
#include "fonts.h"
#include "form.h"
#include "platform/core/colours.h"

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class QPushButton;

namespace platform {
class DBPush;
class DBTTip;
class Label;
class MenuItem;
class PictureBox;
class TextBox;

enum class Kind {
    PictureHolder,
    PictureButton,
    TooltipControl,
    PushButton,
    PictureBox,
    ImageBox,
    TextLabel,
    TextBox,
    MenuItem, // the last kind: isKindOf goes up to it
};

// The C++ type of each kind of control: what the window builds for a row of that kind.
template <Kind>
struct ControlType;
// clang-format off
template <> struct ControlType<Kind::PictureHolder> { using type = PictureBox; };
template <> struct ControlType<Kind::PictureButton> { using type = DBPush; };
template <> struct ControlType<Kind::TooltipControl> { using type = DBTTip; };
template <> struct ControlType<Kind::PushButton> { using type = QPushButton; };
template <> struct ControlType<Kind::PictureBox> { using type = PictureBox; };
template <> struct ControlType<Kind::ImageBox> { using type = PictureBox; };
template <> struct ControlType<Kind::TextLabel> { using type = Label; };
template <> struct ControlType<Kind::TextBox> { using type = TextBox; };
template <> struct ControlType<Kind::MenuItem> { using type = MenuItem; };
// clang-format on
template <Kind K>
using ControlOf = typename ControlType<K>::type;

// Whether a control of kind `kind` is a T: the kind is compared with each kind there is, up to
// the last one, MenuItem.
template <class T>
constexpr bool isKindOf(Kind kind)
{
    return [kind]<int... K>(std::integer_sequence<int, K...>) {
        return ((kind == Kind(K) && std::is_same_v<T, ControlOf<Kind(K)>>) || ...);
    }(std::make_integer_sequence<int, int(Kind::MenuItem) + 1>{});
}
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

// A window built from its table `Table`: the form, then every control of the table, reached by
// name and type:
//   class Main : public FormWith<kMainControls> { ... DBPush *const DBPush4 = get<DBPush>("DBPush4"); };
// The controls are built by this base before any member of the window that reads them, and both
// the name and the type are checked when the program is compiled: a name that is not in the table,
// or a type that is not its row's kind, stops the build.
template <const auto &Table>
class FormWith : public Form {
public:
    template <class T>
    struct Control {
        std::size_t row;
        consteval Control(const char *name) : row(rowOf(Table, name))
        {
            if (!isKindOf<T>(Table[row].kind))
                throw "the control of this name is of another type";
        }
    };

    template <class T>
    T *get(std::type_identity_t<Control<T>> control) const
    {
        return static_cast<T *>(built_[control.row]);
    }

protected:
    FormWith(FrameKind frame, int clientWidthTwips, int clientHeightTwips)
        : Form(frame, clientWidthTwips, clientHeightTwips), built_(buildControls(*this, Table))
    {
    }

private:
    const std::vector<QObject *> built_;
};

} // namespace platform
