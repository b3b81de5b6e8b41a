/*
 * Finds the data bundled with the program and copies it into a folder where the player may change
 * it. The catalogue, castles.txt, is the marker on both sides: a bundled folder counts only if it
 * holds one, and a player's folder that holds one is left as it is. Photos go first and the
 * catalogue last, each file read whole under a size limit before it is written.
 */
#include "playerfolder.h"

#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "lcl/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Far above any demo photo or catalogue; a bundled file beyond it is no file of ours.
constexpr qint64 MaxCopiedBytes = 64 << 20;

QString folderError(const QString &folder, const QString &reason)
{
    return QStringLiteral("Le dossier du joueur « %1 » n'a pas pu être fait : %2").arg(folder, reason);
}

QByteArray readBundled(const QString &path)
{
    QString reason;
    // One byte past the limit is asked for, so that a file of exactly 64 Mio passes and a longer
    // result is refused below. Failure is a null array; an empty one that is not null is returned
    // as it is.
    const QByteArray bytes = Lcl::readRegularFile(path, MaxCopiedBytes + 1, &reason);
    if (bytes.isNull())
        throw Error(fileErrorMessage(QStringLiteral("Fichier fourni illisible"), path, reason));
    if (bytes.size() > MaxCopiedBytes)
        throw Error(fileErrorMessage(QStringLiteral("Fichier fourni trop grand"), path,
                                     QStringLiteral("plus de %1 Mio").arg(MaxCopiedBytes >> 20)));
    return bytes;
}

} // namespace

QString playerFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tourelix");
}

QString bundledDataFolder(const QString &programFolder)
{
    const QDir program(programFolder);
    for (const QString &candidate : {QStringLiteral("../share/tourelix"), QStringLiteral("demo")}) {
        // For a program in /opt/t/bin, the first candidate becomes /opt/t/share/tourelix; it wins
        // over "demo" when both hold a catalogue.
        const QString folder = QDir::cleanPath(program.absoluteFilePath(candidate));
        if (Lcl::fileExists(folder + QStringLiteral("/castles.txt")))
            return folder;
    }
    return QString();
}

void makePlayerFolder(const QString &folder, const QString &bundled)
{
    const QString catalogue = folder + QStringLiteral("/castles.txt");
    if (Lcl::fileExists(catalogue))
        return;
    if (bundled.isEmpty())
        throw Error(folderError(folder, QStringLiteral("les données fournies avec le programme (catalogue et photos "
                                                       "de démonstration) sont introuvables.")));
    try {
        // The folder itself may be a link the player made to a folder of theirs; below it, nothing is.
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("le dossier ne peut pas être créé."));
        const QString pics = bundled + QStringLiteral("/pics");
        QDirIterator photos(pics, {QStringLiteral("*.jpg")}, QDir::Files | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
        while (photos.hasNext()) {
            const QString source = photos.next();
            const QString target = folder + QStringLiteral("/pics/") + QDir(pics).relativeFilePath(source);
            // A photo already there is kept, so a copy that was cut short resumes without
            // overwriting anything.
            if (!Lcl::fileExists(target))
                Lcl::writeAside(QStringLiteral("Photo non écrite"), folder, target, readBundled(source));
        }
        // The catalogue last: until it is there, the folder counts as not made and is made again.
        Lcl::writeAside(QStringLiteral("Catalogue non écrit"), folder, catalogue,
                        readBundled(bundled + QStringLiteral("/castles.txt")));
    } catch (const Error &e) {
        throw Error(folderError(folder, e.message()));
    }
}
