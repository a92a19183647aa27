#pragma once
#include <QHash>
#include <QString>
#include <span>
#include <string_view>

class QWidget;

namespace platform {

enum class Kind { PictureHolder, PictureButton, TooltipControl, PushButton, PictureBox, ImageBox, TextLabel, TextBox, MenuItem };

inline constexpr int kNoTab = -1;

// One control of a window's layout, in twips from the client area's top-left corner.
struct ControlSpec {
    std::string_view name;
    Kind kind;
    int left, top, width, height;
    bool shown;
    int tab;
    std::string_view content;
};

// Builds a window's controls from its table: `widgets` holds the control of each row at the same
// place (null for a row without a widget of its own). Each control is named, placed, shown or
// hidden; a text label gets the row's content as its caption and goes beneath every other control
// (labels have no window of their own); the keyboard focus runs in rising tab position.
void placeAll(std::span<const ControlSpec> rows, std::span<QWidget *const> widgets);

inline QString nameOf(const ControlSpec &s) { return QString::fromLatin1(s.name.data(), qsizetype(s.name.size())); }
inline QString contentOf(const ControlSpec &s) { return QString::fromUtf8(s.content.data(), qsizetype(s.content.size())); }

} // namespace platform
