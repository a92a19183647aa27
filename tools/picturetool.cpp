#include "pic.h"
#include "pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Picture {
    const char *file;
    QImage (*draw)();
};

// Every picture of the program, written as ICO where the name says so and as BMP otherwise.
constexpr Picture kPictures[] = {
    {"balloon.bmp", pictures::balloon},     {"talk_a.bmp", pictures::talkA},
    {"talk_b.bmp", pictures::talkB},        {"fibwright.ico", pictures::icon},
    {"fibwright-16.ico", pictures::icon16}, {"fibwright-22.ico", pictures::icon22},
    {"fibwright-24.ico", pictures::icon24}, {"fibwright-48.ico", pictures::icon48},
    {"splash.bmp", pictures::splash},       {"note.bmp", pictures::noteTemplate},
    {"btn_exit.bmp", pictures::btnExit},    {"btn_excuse.bmp", pictures::btnExcuse},
    {"btn_print.bmp", pictures::btnPrint},  {"btn_about.bmp", pictures::btnAbout},
    {"tile_yes.bmp", pictures::tileYes},    {"tile_no.bmp", pictures::tileNo},
    {"warning.bmp", pictures::warning},
};

// Draws one picture and writes it into `out`; on failure, says why on stderr.
bool drawAndWrite(const Picture &picture, const QDir &out)
{
    const QString file = QString::fromLatin1(picture.file);
    QString error;
    try {
        const QImage image = picture.draw();
        const QString path = out.filePath(file);
        if (file.endsWith(QLatin1String(".ico")) ? pic::writeIco4(image, path, &error)
                                                 : pic::writeBmp4(image, path, &error))
            return true;
    } catch (const pic::CannotDraw &e) {
        error = QString::fromUtf8(e.what());
    }
    std::fprintf(stderr, "picturetool: %s: %s\n", picture.file, qPrintable(error));
    return false;
}

// Writes `source` (any picture Qt reads, here the icon) as a PNG `scale` times as large, for
// the desktop's icon theme, which wants PNGs of several sizes.
int writePng(const char *source, const char *target, const char *scaleText)
{
    const int scale = std::atoi(scaleText);
    const QImage image(QString::fromLocal8Bit(source));
    if (image.isNull() || scale < 1) {
        std::fprintf(stderr, "picturetool: cannot read %s, or scale %s is not a whole number from 1\n", source,
                     scaleText);
        return 1;
    }
    const QString path = QString::fromLocal8Bit(target);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !pic::enlarge(image, scale).save(path, "PNG")) {
        std::fprintf(stderr, "picturetool: cannot write %s\n", target);
        return 1;
    }
    return 0;
}

// Writes `source` (the icon) as a 32-bit BMP with its transparency, for the program's resources.
int writeBmp32(const char *source, const char *target)
{
    const QImage image(QString::fromLocal8Bit(source));
    QString error = QStringLiteral("cannot read it");
    if (image.isNull() || !pic::writeBmp32(image, QString::fromLocal8Bit(target), &error)) {
        std::fprintf(stderr, "picturetool: %s: %s\n", source, qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

// Writes every picture into the folder given, or only those named after it;
// with --png, one picture enlarged into a PNG; with --bmp32, one picture as a 32-bit BMP.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--png") == 0)
        return writePng(argv[2], argv[3], argv[4]);
    if (argc == 4 && qstrcmp(argv[1], "--bmp32") == 0)
        return writeBmp32(argv[2], argv[3]);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: picturetool ASSETS_DIR [FILE...]\n"
                             "       picturetool --png SOURCE TARGET.png SCALE\n"
                             "       picturetool --bmp32 SOURCE TARGET.bmp\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    int failures = 0;
    for (const QString &file : only)
        if (std::none_of(std::begin(kPictures), std::end(kPictures),
                         [&](const Picture &p) { return file == QLatin1String(p.file); })) {
            std::fprintf(stderr, "picturetool: there is no picture %s\n", qPrintable(file));
            ++failures;
        }
    for (const Picture &picture : kPictures)
        if (only.isEmpty() || only.contains(QLatin1String(picture.file)))
            failures += !drawAndWrite(picture, out);
    return failures ? 1 : 0;
}
