#include "layout.h"

#include "dbpush.h"
#include "dbttip.h"
#include "form.h"
#include "label.h"
#include "menuitem.h"
#include "picturebox.h"
#include "textbox.h"
#include "twips.h"

#include <QIcon>
#include <QImageReader>
#include <QPushButton>
#include <algorithm>

namespace platform {

QString toQString(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QPixmap readPicture(const QString &path)
{
    // An icon is shown at its own 32 x 32 size, with its transparent parts.
    if (path.endsWith(QLatin1String(".ico")))
        return QIcon(path).pixmap(32, 32);
    // Read as BMP by Qt's own reader: told the format and not to guess, Qt loads no image plugin
    // to ask whether it knows the file better.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

QImage readIconImage(const QString &resource)
{
    // Read as ICO by its plugin alone: neither the icon engines nor the other image plugins are
    // loaded to ask whether they know the file.
    QImageReader reader(resource, "ico");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon readIcon(const QString &resource) { return QIcon(QPixmap::fromImage(readIconImage(resource))); }

namespace {

QString resourceOf(const ControlRow &row) { return QStringLiteral(":/") + toQString(row.picture); }

QPixmap pictureOf(const ControlRow &row) { return readPicture(resourceOf(row)); }

void setColour(QWidget *w, QPalette::ColorRole role, const std::optional<Bgr> &c)
{
    if (!c)
        return;
    QPalette pal = w->palette();
    pal.setColor(role, c->colour());
    w->setPalette(pal);
}

QObject *make(Form &form, const ControlRow &row)
{
    QWidget *const client = form.client();
    switch (row.kind) {
    case Kind::PictureHolder:
    case Kind::PictureBox:
    case Kind::ImageBox: {
        auto *box = new PictureBox(client);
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
        auto *button = new DBPush(client);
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
        return new DBTTip(client);
    case Kind::PushButton: {
        auto *button = new QPushButton(toQString(row.caption), client);
        button->setFont(toFont(row.font));
        setColour(button, QPalette::Button, row.back);
        setColour(button, QPalette::ButtonText, row.fore);
        button->setAutoDefault(false);
        return button;
    }
    case Kind::TextLabel: {
        auto *label = new Label(client);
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
        auto *box = new TextBox(client);
        box->setFont(toFont(row.font));
        setColour(box, QPalette::Base, row.back);
        setColour(box, QPalette::Text, row.fore);
        if (row.maxLength > 0)
            box->setMaxChars(row.maxLength);
        return box;
    }
    case Kind::MenuItem:
        return new MenuItem(form.menuBar(), toQString(row.caption));
    }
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
        if (!w)
            continue;
        const Box &b = row.box;
        w->setGeometry(rectFromTwips(b.left, b.top, b.width, b.height));
        w->setVisible(row.shown);
        if (!row.tabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        else if (row.tab != kNoTab && w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(row.tab, w);
    }
    // Lowered last to first, so the labels keep their creation order among themselves.
    for (auto it = built.rbegin(); it != built.rend(); ++it)
        if (auto *label = qobject_cast<Label *>(*it))
            label->lower();
    std::stable_sort(tabOrder.begin(), tabOrder.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    return built;
}

} // namespace platform
