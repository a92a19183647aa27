#include "pic.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Writes `source` (any picture Qt reads, here the icon) as a PNG `scale` times as large, for
// the desktop's icon theme, which wants PNGs of several sizes.
int writePng(const char *source, const char *target, const char *scaleText)
{
    const int scale = std::atoi(scaleText);
    const QImage image(QString::fromLocal8Bit(source));
    if (image.isNull() || scale < 1) {
        std::fprintf(stderr, "picturetool: cannot read %s, or scale %s is not a whole number from 1\n", source, scaleText);
        return 1;
    }
    const QString path = QString::fromLocal8Bit(target);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !pic::enlarge(image, scale).save(path, "PNG")) {
        std::fprintf(stderr, "picturetool: cannot write %s\n", target);
        return 1;
    }
    return 0;
}

} // namespace

// Writes every registered picture into the folder given, or only those named after it;
// with --png, one picture enlarged into a PNG.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--png") == 0)
        return writePng(argv[2], argv[3], argv[4]);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: picturetool ASSETS_DIR [FILE...]\n"
                             "       picturetool --png SOURCE TARGET.png SCALE\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    int failures = 0;
    for (const pic::Entry &e : pic::registered()) {
        const QString file = QString::fromLatin1(e.file);
        if (!only.isEmpty() && !only.contains(file))
            continue;
        QString error;
        const QImage image = e.draw();
        const bool ok = file.endsWith(QLatin1String(".ico")) ? pic::writeIco4(image, out.filePath(file), &error)
                                                             : pic::writeBmp4(image, out.filePath(file), &error);
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
