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

// Puts `w` where `row` says, names it, and shows or hides it.
void place(QWidget *w, const ControlSpec &row);

// Chains the keyboard focus through the named controls in rising tab position.
void applyTabOrder(std::span<const ControlSpec> rows, const QHash<QString, QWidget *> &widgets);

inline QString nameOf(const ControlSpec &s) { return QString::fromLatin1(s.name.data(), qsizetype(s.name.size())); }
inline QString contentOf(const ControlSpec &s) { return QString::fromUtf8(s.content.data(), qsizetype(s.content.size())); }

} // namespace platform
