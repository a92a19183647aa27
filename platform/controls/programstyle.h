#pragma once
#include <QIcon>
#include <QProxyStyle>

#include <array>

namespace platform {

// The program's style: Fusion, with a few differences. Text boxes draw their own cursor; a push
// button's caption and a message's words go by design lines (fonts.h); a warning shows the
// program's own picture; an overflow button's icons are read only once they are drawn; and a
// message's icon is made once for all messages of its kind.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override;
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;

private:
    mutable std::array<QIcon, SP_MessageBoxQuestion - SP_MessageBoxInformation + 1> messageIcons_;
};

} // namespace platform
