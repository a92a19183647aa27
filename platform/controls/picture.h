#pragma once
#include <QIcon>
#include <QPixmap>

namespace platform {

// A picture of the program's resources (":/name.bmp", ":/name.ico"), as a control shows it.
QPixmap readPicture(const QString &resource);
// An icon of the program's resources, as a window's title bar shows it.
QIcon readIcon(const QString &resource);

} // namespace platform
