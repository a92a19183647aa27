#include "appsetup.h"

#include "colours.h"
#include "fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>
#include <xcb/xcb.h>

namespace platform {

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
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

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
