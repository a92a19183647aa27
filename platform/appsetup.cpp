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

    QPalette pal(QColor(0xc0c0c0));
    pal.setColor(QPalette::Window, QColor(0xc0c0c0));
    pal.setColor(QPalette::Button, QColor(0xc0c0c0));
    pal.setColor(QPalette::Base, QColor(kSystemWindow));
    pal.setColor(QPalette::Text, QColor(kSystemWindowText));
    pal.setColor(QPalette::WindowText, QColor(kSystemWindowText));
    pal.setColor(QPalette::ButtonText, QColor(kSystemWindowText));
    pal.setColor(QPalette::Highlight, QColor(0x000080));
    pal.setColor(QPalette::HighlightedText, QColor(0xffffff));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x808080));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x808080));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x808080));
    app.setPalette(pal);
    app.setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25, Regular));

    // The tooltip panel: black text on light yellow with a thin black frame.
    QPalette tip = pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tip.setColor(group, QPalette::ToolTipBase, bgr(0x00C0FFFF));
        tip.setColor(group, QPalette::ToolTipText, Qt::black);
        tip.setColor(group, QPalette::Window, bgr(0x00C0FFFF));
        tip.setColor(group, QPalette::WindowText, Qt::black);
    }
    QToolTip::setPalette(tip);
    QToolTip::setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25, Regular));
}

} // namespace platform
