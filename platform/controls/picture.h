#pragma once
#include <QIcon>
#include <QPixmap>

namespace platform {

// A picture of the program's resources (":/name.bmp"), as a control shows it, at its own size.
QPixmap readPicture(const QString &resource);
// The same picture as a window's title bar shows it.
QIcon readIcon(const QString &resource);

} // namespace platform
