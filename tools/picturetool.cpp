#include "pic.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

// Writes every registered picture into the folder given, or only those named after it.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picturetool ASSETS_DIR [FILE...]\n");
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
