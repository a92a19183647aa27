#include "picture.h"

#include <QImageReader>

namespace platform {

QPixmap readPicture(const QString &path)
{
    // An icon is shown at its own 32 x 32 size, with its transparent parts.
    if (path.endsWith(QLatin1String(".ico")))
        return QIcon(path).pixmap(32, 32);
    // Read as BMP by Qt's own reader: told the format and not to guess, Qt loads no image plugin
    // to ask whether it knows the file better.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

namespace {
QImage readIconImage(const QString &resource)
{
    // Read as ICO by its plugin alone: neither the icon engines nor the other image plugins are
    // loaded to ask whether they know the file.
    QImageReader reader(resource, "ico");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
} // namespace

QIcon readIcon(const QString &resource) { return QIcon(QPixmap::fromImage(readIconImage(resource))); }

} // namespace platform
