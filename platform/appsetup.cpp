#include "appsetup.h"

#include "colours.h"
#include "fonts.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>
#include <xcb/xcb.h>

namespace platform {

namespace {
// A standard icon of a style, made from the style when it is first asked for a picture.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle *style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    void paint(QPainter *p, const QRect &r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // the style has these icons among its resources
    QIconEngine *clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon &icon()
    {
        if (!made_ && style_)
            icon_ = style_->standardIcon(which_), made_ = true;
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool made_ = false;
};
} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void prepareApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setDesktopSettingsAware(false);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

bool displayAvailable()
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa.startsWith("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const bool ok = c && !xcb_connection_has_error(c);
        xcb_disconnect(c);
        return ok;
    }
    if (qpa.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return true;
}

void setupApplication(QApplication &app)
{
    installFontSubstitutions();
    app.setStyle(new ProgramStyle);

    const QColor grey = kLightGrey.colour(), darkGrey = kDarkGrey.colour();
    QPalette pal(grey);
    pal.setColor(QPalette::Window, grey);
    pal.setColor(QPalette::Button, grey);
    pal.setColor(QPalette::Base, kSystemWindow.colour());
    pal.setColor(QPalette::Text, kSystemWindowText.colour());
    pal.setColor(QPalette::WindowText, kSystemWindowText.colour());
    pal.setColor(QPalette::ButtonText, kSystemWindowText.colour());
    pal.setColor(QPalette::Highlight, Bgr{0x00800000}.colour());
    pal.setColor(QPalette::HighlightedText, kWhite.colour());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, darkGrey);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, darkGrey);
    pal.setColor(QPalette::Disabled, QPalette::Text, darkGrey);
    app.setPalette(pal);
    app.setFont(toFont(kRegularFont));

    // The tooltip panel: black text on light yellow with a thin black frame.
    QPalette tip = pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tip.setColor(group, QPalette::ToolTipBase, kTooltipYellow.colour());
        tip.setColor(group, QPalette::ToolTipText, kBlack.colour());
        tip.setColor(group, QPalette::Window, kTooltipYellow.colour());
        tip.setColor(group, QPalette::WindowText, kBlack.colour());
    }
    QToolTip::setPalette(tip);
    QToolTip::setFont(toFont(kRegularFont));
}

} // namespace platform
