// Paints a demo photo and its double-size file for every castle of a catalogue:
// tourelix-makepics <folder holding castles.txt>
#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "lcl/error.h"
#include "picture/demophoto.h"
#include "picture/fit.h"
#include "picture/picture.h"
#include "scene.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv); // image writers are plugins
    if (argc != 2) {
        std::fprintf(stderr, "usage: tourelix-makepics <folder holding castles.txt>\n");
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "tourelix-makepics: no folder %s\n", argv[1]);
        return 1;
    }
    TCastles lu, bnl, f1, f2, all;
    try {
        ReadCastles(lu, bnl, f1, f2, all);
    } catch (const Error &e) {
        std::fprintf(stderr, "tourelix-makepics: %s\n", e.what());
        return 1;
    }
    int painted = 0;
    for (const TCastle &castle : all) {
        if (castle.Name.isEmpty())
            continue;
        const QString path = photoPath(castle.Name);
        QDir().mkpath(QFileInfo(path).path());
        // The same scene twice as fine, for screens of twice the density.
        for (const int scale : {1, 2}) {
            const QString file = scale == 1 ? path : doubleSizePath(path);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QFile out(file);
            // Marked, so that fetching real photos replaces it without --force.
            if (!paintCastleScene(castle.Name, PhotoFrame, scale).save(&buffer, "jpeg", 88) ||
                !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(markDemoPhoto(jpeg)) < 0 ||
                !out.flush()) {
                std::fprintf(stderr, "tourelix-makepics: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
        ++painted;
    }
    std::printf("tourelix-makepics: %d photos in %s/pics\n", painted, argv[1]);
    return 0;
}
