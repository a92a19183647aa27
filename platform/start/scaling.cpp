#include "scaling.h"

#include <QByteArray>
#include <QStringList>

#include <cmath>

namespace platform {
namespace {

constexpr double kLeast = 0.25, kMost = 8;
constexpr int kLayoutDpi = 96;

bool possible(double scale) { return std::isfinite(scale) && scale >= kLeast && scale <= kMost; }

QString refused(const char *name, const QString &value, const QString &wanted)
{
    return QStringLiteral("fibwright: %1=%2 is no size a screen can have; give %3, or leave %1 unset.")
        .arg(QLatin1String(name), value, wanted);
}

} // namespace

QString impossibleScaling()
{
    // Each is read as Qt reads it: a value Qt cannot read it does without, and so may we.
    bool ok = false;
    if (const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI", &ok);
        ok && dpi != 0 && !possible(double(dpi) / kLayoutDpi))
        return refused("QT_FONT_DPI", qEnvironmentVariable("QT_FONT_DPI"),
                       QStringLiteral("dots per inch from %1 to %2").arg(kLeast * kLayoutDpi).arg(kMost * kLayoutDpi));
    const QString scales = QStringLiteral("a scale from %1 to %2").arg(kLeast).arg(kMost);
    if (const double factor = qgetenv("QT_SCALE_FACTOR").toDouble(&ok); ok && !possible(factor))
        return refused("QT_SCALE_FACTOR", qEnvironmentVariable("QT_SCALE_FACTOR"), scales);
    // Screens in order ("2;1") or by name ("eDP-1=2;HDMI-1=1;"); Qt takes a value it cannot read
    // as a scale of 0.
    const QString screens = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
    for (const QString &entry : screens.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const double factor = entry.mid(entry.lastIndexOf(QLatin1Char('=')) + 1).toDouble(&ok);
        if (!ok || !possible(factor))
            return refused("QT_SCREEN_SCALE_FACTORS", screens,
                           scales + QStringLiteral(" for each screen, alone or after its name and ="));
    }
    return {};
}

} // namespace platform
