/*
 * Turns a window's table of rows into live controls. make() chooses the type by the row's kind and
 * applies what is particular to that kind; buildControls() then sets what widgets share: geometry,
 * visibility and focus. Stacking and tab order wait until the loop is over, as they depend on the
 * whole set of controls. The result has one entry per row in table order, because FormWith::get
 * indexes it by row.
 */
#include "layout.h"

#include "dbpush.h"
#include "dbttip.h"
#include "form.h"
#include "label.h"
#include "menuitem.h"
#include "picture.h"
#include "picturebox.h"
#include "platform/core/twips.h"
#include "textbox.h"

#include <QPushButton>
#include <algorithm>

namespace platform {

namespace {

QString toQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The ":/" prefix sends the lookup to Qt's resource system: "a.png" becomes ":/a.png".
QString resourceOf(const ControlRow &row) { return QStringLiteral(":/") + toQString(row.picture); }

QPixmap pictureOf(const ControlRow &row) { return readPicture(resourceOf(row)); }

// An unset colour leaves the palette as the control's constructor made it, which for a Label means
// the system window colours.
void setColour(QWidget *w, QPalette::ColorRole role, const std::optional<Bgr> &c)
{
    if (!c)
        return;
    QPalette pal = w->palette();
    pal.setColor(role, c->colour());
    w->setPalette(pal);
}

// The object made must be of the type ControlOf gives for the row's kind, since FormWith::get
// casts to that type with no check at run time. Naming ControlOf in each case keeps the two in
// step.
QObject *make(Form &form, const ControlRow &row)
{
    QWidget *const client = form.client();
    switch (row.kind) {
    case Kind::PictureHolder:
    case Kind::PictureBox:
    case Kind::ImageBox: {
        // The three kinds are one type of control.
        static_assert(std::is_same_v<ControlOf<Kind::PictureHolder>, ControlOf<Kind::PictureBox>>);
        static_assert(std::is_same_v<ControlOf<Kind::ImageBox>, ControlOf<Kind::PictureBox>>);
        auto *box = new ControlOf<Kind::PictureBox>(client);
        // A hidden picture is not on the window's first frame: it is read when it is first
        // painted or asked for (a holder's talking frame at the first excuse, in a fraction of
        // a millisecond), so that a start holds only the pictures it shows.
        if (row.shown)
            box->setPicture(pictureOf(row));
        else
            box->setPictureSource(resourceOf(row));
        box->setFramed(row.framed);
        return box;
    }
    case Kind::PictureButton: {
        auto *button = new ControlOf<Kind::PictureButton>(client);
        button->setCaption(toQString(row.caption));
        button->setTag(toQString(row.tag));
        if (!row.picture.empty())
            button->setPicture(pictureOf(row));
        button->setFaceColor(row.back.value_or(kLightGrey).colour());
        button->setCaptionColor(row.fore.value_or(kBlack).colour());
        button->setFont(toFont(row.font));
        // A button with only a picture is named for screen readers by its tooltip.
        if (row.caption.empty())
            button->setAccessibleName(DBTTip::tipFor(button->tag()).trimmed());
        return button;
    }
    case Kind::TooltipControl:
        return new ControlOf<Kind::TooltipControl>(client);
    case Kind::PushButton: {
        auto *button = new ControlOf<Kind::PushButton>(toQString(row.caption), client);
        button->setFont(toFont(row.font));
        setColour(button, QPalette::Button, row.back);
        setColour(button, QPalette::ButtonText, row.fore);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::TextLabel: {
        auto *label = new ControlOf<Kind::TextLabel>(client);
        label->setCaption(toQString(row.caption));
        label->setFont(toFont(row.font));
        setColour(label, QPalette::Window, row.back);
        setColour(label, QPalette::WindowText, row.fore);
        label->setAutoFillBackground(!row.transparent);
        label->setFrameShape(row.framed ? QFrame::Box : QFrame::NoFrame);
        label->setAlignment((row.align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return label;
    }
    case Kind::TextBox: {
        auto *box = new ControlOf<Kind::TextBox>(client);
        box->setFont(toFont(row.font));
        setColour(box, QPalette::Base, row.back);
        setColour(box, QPalette::Text, row.fore);
        if (row.maxLength > 0)
            box->setMaxChars(row.maxLength);
        return box;
    }
    case Kind::MenuItem:
        // Asking for the menu bar creates it, so a table without menu items adds no bar to the
        // form.
        return new ControlOf<Kind::MenuItem>(form.menuBar(), toQString(row.caption));
    }
    // Reached only by a kind without a case above. The caller uses the result without a null
    // check, so a new Kind needs its own case here.
    return nullptr;
}

} // namespace

std::vector<QObject *> buildControls(Form &form, std::span<const ControlRow> rows)
{
    std::vector<QObject *> built;
    std::vector<std::pair<int, QWidget *>> tabOrder;
    for (const ControlRow &row : rows) {
        QObject *o = make(form, row);
        o->setObjectName(toQString(row.name));
        built.push_back(o);
        auto *w = qobject_cast<QWidget *>(o);
        // An object that is no widget has no place, visibility or focus to set, but it already
        // holds its row's slot in `built`.
        if (!w)
            continue;
        const Box &b = row.box;
        w->setGeometry(rectFromTwips(b.left, b.top, b.width, b.height));
        // A child hidden explicitly stays hidden when the form is shown; one set visible now
        // appears together with the form.
        w->setVisible(row.shown);
        // A row that is no tab stop stays out of the order even if it has a tab number. One with
        // neither a number nor tabStop off keeps its control's own focus policy.
        if (!row.tabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        else if (row.tab != kNoTab && w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(row.tab, w);
    }
    // Lowered last to first, so the labels keep their creation order among themselves.
    for (auto it = built.rbegin(); it != built.rend(); ++it)
        if (auto *label = qobject_cast<Label *>(*it))
            label->lower();
    // Stable, so rows with equal numbers keep their table order: A, B, C with tabs 2, 0, 2 become
    // B, A, C.
    std::stable_sort(tabOrder.begin(), tabOrder.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Each call places the second widget right after the first, so the pairs must be linked from
    // the front: B to A, then A to C. With fewer than two entries nothing is linked.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    return built;
}

} // namespace platform
