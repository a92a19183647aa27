#include "picture.h"

#include <QImageReader>

namespace platform {

QPixmap readPicture(const QString &path)
{
    // Read as BMP by Qt's own reader: told the format and not to guess, Qt loads no image
    // plugin to ask whether it knows the file better.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

QIcon readIcon(const QString &resource) { return QIcon(readPicture(resource)); }

} // namespace platform
