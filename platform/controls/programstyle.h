#pragma once
#include <QIcon>
#include <QProxyStyle>

#include <array>

namespace platform {

// The program's style: Fusion, with a few differences. Text boxes draw their own cursor (it is as
// tall as the font's design line); where a push button's caption sets its height, and in a
// message's words, the font's design line counts rather than the rasteriser's, which some Qt
// releases round to whole pixels; a warning shows the program's own picture. And the icons of a
// tool bar's or menu bar's overflow button are read from Qt's resources only once they are drawn. A menu bar makes that button (hidden
// while its items fit) as it is made, and reading its icon makes Qt load every image plugin there
// is, to ask each whether it knows the file better: at start, for a button that never shows.
// Deferring it keeps some 0.6 MiB off the start's peak and a millisecond or two off its first
// frame. A message's icon is made once for all messages of its kind.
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
