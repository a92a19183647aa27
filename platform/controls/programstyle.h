#pragma once
#include <QProxyStyle>

namespace platform {

// The program's style: Fusion, with a few differences. Text boxes draw their own cursor; a push
// button's caption and a message's words go by design lines (fonts.h); a warning shows the
// program's own picture; and an overflow button's icons are read only once they are drawn.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
};

} // namespace platform
