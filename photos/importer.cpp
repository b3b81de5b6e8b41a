#include "importer.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "check.h"
#include "console.h"
#include "credits.h"
#include "exitcode.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "names.h"
#include "photofile.h"
#include "picture/demophoto.h"
#include "picture/fit.h"
#include "picture/jpeg.h"
#include "picture/photoerror.h"
#include "picture/picture.h"
#include "picture/whole.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QTransform>

#include <memory>

namespace {

QString sizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool isImageFile(const QString &path)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return formats.contains(QFileInfo(path).suffix().toLower().toLatin1()) ||
           !QImageReader::imageFormat(path).isEmpty();
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

struct Tally
{
    qsizetype written = 0, present = 0, ready = 0;
    QStringList unreadable, failed;
};

} // namespace

ImportPlan planImport(const QStringList &photos, const QList<QByteArray> &names)
{
    QHash<QString, QList<QByteArray>> byKey;
    for (const QByteArray &name : names) {
        const QString key = matchKey(QString::fromUtf8(name));
        if (!key.isEmpty())
            byKey[key].append(name);
    }

    ImportPlan plan;
    QHash<QByteArray, QStringList> claims;
    QList<QByteArray> claimed; // names in the order of their first photo
    for (const QString &photo : photos) {
        QList<QByteArray> found;
        for (const QString &key : {matchKey(withoutExtension(photo)), matchKey(withoutExtension(fileNameOf(photo)))}) {
            found = byKey.value(key);
            if (!key.isEmpty() && !found.isEmpty())
                break;
        }
        if (found.isEmpty()) {
            plan.unmatched.append(photo);
        } else if (found.size() > 1) {
            plan.ambiguous.append({photo, found});
        } else {
            QStringList &claim = claims[found.front()];
            if (claim.isEmpty())
                claimed.append(found.front());
            claim.append(photo);
        }
    }
    for (const QByteArray &name : claimed) {
        const QStringList &claim = claims[name];
        if (claim.size() == 1)
            plan.matches.append({claim.front(), name});
        else
            plan.crowded.append({name, claim});
    }
    return plan;
}

BothSizes bothSizes(const FittedPhoto &read)
{
    const QSize single = fittedSize(read.original);
    const bool asRead = read.format == "jpeg" && !read.turned && read.original == read.image.size();
    BothSizes sizes;
    sizes.photo = single == read.image.size()
                      ? read.image
                      : read.image.scaled(single, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sizes.photoAsRead = asRead && single == read.original;
    // Only from a picture that has its pixels: never an enlarged one.
    if (isDoubleOf(read.image.size(), single)) {
        sizes.doubled = read.image;
        sizes.doubledAsRead = asRead;
    }
    return sizes;
}

FittedPhoto readFitted(const QString &path, QSize frame)
{
    // Only a regular file is read: a named pipe would hold the import.
    QString reason;
    Lcl::OpenFile opened = Lcl::openRegularFile(path, &reason);
    if (!opened.isOpen())
        throw Error(photoLoadError(path, reason));
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw Error(photoLoadError(path, file.errorString()));
    FittedPhoto photo;
    photo.format = QImageReader::imageFormat(&file);
    if (photo.format == "jpeg") {
        Jpeg::Header header;
        const QImage stored = Jpeg::decodeScaled(
            path,
            [frame](const Jpeg::Header &found) {
                // The fitted size, back in the stored picture's orientation.
                return uprightSize(fittedSize(uprightSize(found.size, found.transformation), frame),
                                   found.transformation);
            },
            &header);
        photo.original = uprightSize(header.size, header.transformation);
        photo.turned = header.transformation != QImageIOHandler::TransformationNone;
        const QImage turned = turnUpright(stored, header.transformation);
        // The reduced decode rounds its size up: fit to the size the whole picture fits to.
        const QSize fitted = fittedSize(photo.original, frame);
        photo.image =
            turned.size() == fitted ? turned : turned.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return photo;
    }
    if (photo.format.isEmpty())
        throw Error(photoLoadError(path, QStringLiteral("ce n'est pas une image d'un format connu")));
    if (const QString reason = notWholeReason(file, photo.format); !reason.isEmpty())
        throw Error(photoLoadError(path, reason));
    file.seek(0);
    QImageReader reader(&file, photo.format);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(MaxDecodedBytes >> 20));
    if (const QSize stored = reader.size();
        stored.isValid() && qint64(stored.width()) * stored.height() * 4 > MaxDecodedBytes)
        throw Error(photoLoadError(
            path,
            QStringLiteral("dimensions déraisonnables (%1 × %2 pixels)").arg(stored.width()).arg(stored.height())));
    QImage image;
    if (!reader.read(&image))
        throw Error(photoLoadError(path, reader.errorString()));
    photo.turned = reader.transformation() != QImageIOHandler::TransformationNone;
    photo.original = image.size();
    photo.image = fitInFrame(image, frame);
    return photo;
}

void writeJpeg(const QImage &image, const QString &path, const QString &folder)
{
    writePhotoFile(folder.isEmpty() ? QFileInfo(path).path() : folder, path, encodeJpeg(image));
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (!file.remove())
        throw Error(fileErrorMessage(QStringLiteral("Impossible de retirer la photo"), path, file.errorString()));
}

int importPhotos(const ImportSettings &settings, Console &console)
{
    const QString command = QStringLiteral("tourelix-photos import");
    const QString &source = settings.source;
    const QString &folder = settings.folder;
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        console.error(QStringLiteral("%1 : %2 n'existe pas.").arg(command, quoted(source)));
        return ExitCode::Failure;
    }
    if (!QFileInfo(folder).isDir()) {
        console.error(QStringLiteral("%1 : le dossier %2 n'existe pas.").arg(command, quoted(folder)));
        return ExitCode::Failure;
    }

    TCastles lu, bnl, f1, f2, all;
    try {
        readCastlesFile(QDir(folder).filePath(QStringLiteral("castles.txt")), lu, bnl, f1, f2, all);
    } catch (const Error &e) {
        console.error(QStringLiteral("%1 : %2\nLes photos prennent le nom des châteaux de castles.txt : placez-le "
                                     "d'abord dans le dossier du quiz.")
                          .arg(command, e.message()));
        return ExitCode::Failure;
    }
    const QList<QByteArray> names = catalogueNames({all, lu, bnl, f1, f2});

    // The photos, relative to the folder they are searched in.
    const QString base = sourceInfo.isDir() ? source : sourceInfo.path();
    QStringList photos, ignored;
    if (sourceInfo.isDir()) {
        // The folder's own pics/ inside SOURCE would compete with the photos it is made from.
        const QString pics = canonical(QDir(folder).filePath(QStringLiteral("pics")));
        const bool fromPics = canonical(source) == pics;
        const QDir sourceDir(sourceInfo.absoluteFilePath());
        QDirIterator it(sourceDir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = sourceDir.relativeFilePath(path);
            if (!fromPics && !pics.isEmpty() && canonical(path).startsWith(pics + u'/'))
                continue;
            (isImageFile(path) ? photos : ignored).append(relative);
        }
        photos.sort();
        ignored.sort();
    } else {
        photos.append(sourceInfo.fileName());
    }
    // A double-size file beside its photo (pics/ itself, as import made it) is made from the photo's
    // source, never matched to a castle of its own.
    const QSet<QString> listed(photos.cbegin(), photos.cend());
    photos.removeIf([&listed](const QString &photo) {
        const qsizetype at = photo.lastIndexOf(QStringLiteral("@2x."));
        return at > 0 && listed.contains(photo.first(at) + photo.sliced(at + 3));
    });
    const ImportPlan plan = planImport(photos, names);

    const bool dry = settings.dryRun;
    const QString shownPics = shownPath(folder, QStringLiteral("pics"));
    console.line(QStringLiteral("%1 de %2 vers %3 : %4 pour %5 du catalogue%6.")
                     .arg(dry ? QStringLiteral("Essai d'importation") : QStringLiteral("Importation"), quoted(source),
                          quoted(shownPics), counted(photos.size(), "photo", "photos"),
                          counted(names.size(), "château", "châteaux"),
                          dry ? QStringLiteral(" (rien n'est écrit)") : QString()));

    Tally tally;
    // Each photo has its line in the report: a step is only worth a bar.
    Progress progress(console, plan.matches.size(), false);
    QSet<QByteArray> replaced; // castles whose photo is now the user's
    bool stopped = false;
    for (const ImportPlan::Match &match : plan.matches) {
        if (console.stopRequested()) {
            stopped = true;
            break;
        }
        progress.step(QString::fromUtf8(match.name));
        const QString from = QDir(base).filePath(match.photo);
        const QString target = photoPath(folder, match.name);
        const QString shownTarget =
            quoted(shownPath(folder, QStringLiteral("pics/") + photoUnderPics(folder, match.name)));
        if (leadsOutOfPics(match.name)) {
            tally.failed.append(
                QStringLiteral("%1 : le nom %2 mènerait hors de pics/.").arg(quoted(match.photo), quoted(match.name)));
            continue;
        }
        const bool sameFile = canonical(from) == canonical(target);
        // A painted demo photo is there only until a real one comes.
        if (QFileInfo::exists(target) && !settings.force && !isDemoPhoto(target)) {
            ++tally.present;
            console.line(
                QStringLiteral("  déjà là : %1 (%2 pour la remplacer par %3)")
                    .arg(shownTarget,
                         console.inWindow() ? QStringLiteral("retirez-la du dossier") : QStringLiteral("--force"),
                         quoted(match.photo)));
            continue;
        }
        FittedPhoto photo;
        try {
            photo = readFitted(from, DoublePhotoFrame);
        } catch (const Error &e) {
            tally.unreadable.append(e.message());
            continue;
        }
        const QSize single = fittedSize(photo.original);
        const BothSizes sizes = bothSizes(photo);
        // Remade from itself, a photo that already suits the frame would only lose quality.
        if (sameFile && sizes.photoAsRead) {
            ++tally.ready;
            console.line(QStringLiteral("  déjà prête : %1").arg(shownTarget));
            continue;
        }
        const QImage &image = sizes.photo;
        const QImage &doubled = sizes.doubled;
        QString change = photo.original == single ? sizeText(photo.original)
                                                  : sizeText(photo.original) + QStringLiteral(" → ") + sizeText(single);
        if (!doubled.isNull())
            change += QStringLiteral(" et %1 en @2x").arg(sizeText(doubled.size()));
        if (!dry) {
            const QString doubleTarget = doubleSizePath(target);
            try {
                writeJpeg(image, target, folder);
                if (!doubled.isNull())
                    writeJpeg(doubled, doubleTarget, folder);
                else if (QFileInfo(doubleTarget).isSymLink() || QFileInfo::exists(doubleTarget))
                    removeFile(doubleTarget); // it was made from another photo
            } catch (const Error &e) {
                tally.failed.append(e.message());
                continue;
            }
            if (!sameFile) // remade from itself, it is still the photo its credit is for
                replaced.insert(match.name);
        }
        ++tally.written;
        console.line(QStringLiteral("  %1 : %2 ← %3 (%4%5)")
                         .arg(dry ? QStringLiteral("à écrire") : QStringLiteral("écrite"), shownTarget,
                              quoted(match.photo), change,
                              photo.turned ? QStringLiteral(", tournée à l'endroit") : QString()));
    }

    if (stopped)
        console.error(QStringLiteral("Interrompu : les photos déjà écrites sont complètes."));
    // The credit of a downloaded photo must not stay on the user's photo that replaced it.
    bool creditsLeft = false; // the photos are written all the same: not counted as photos not written
    if (!replaced.isEmpty()) {
        try {
            forgetCredits(folder, replaced);
        } catch (const Error &e) {
            console.error(e.message());
            creditsLeft = true;
        }
    }

    const auto list = [&console](const QString &title, const QStringList &items) {
        if (items.isEmpty())
            return;
        console.line(title);
        for (const QString &item : items)
            console.line(QStringLiteral("  ") + item);
    };
    QStringList ambiguous, crowded, unmatched;
    for (const ImportPlan::Ambiguous &photo : plan.ambiguous) {
        QStringList candidates;
        for (const QByteArray &name : photo.names)
            candidates.append(quoted(name));
        ambiguous.append(QStringLiteral("%1 : %2 ; renommez-la d'après le château qu'elle montre.")
                             .arg(quoted(photo.photo), candidates.join(QStringLiteral(" ou "))));
    }
    for (const ImportPlan::Crowded &name : plan.crowded) {
        QStringList candidates;
        for (const QString &photo : name.photos)
            candidates.append(quoted(photo));
        crowded.append(QStringLiteral("%1 : %2 ; gardez-en une, ou importez l'autre à part.")
                           .arg(quoted(name.name), candidates.join(QStringLiteral(" et "))));
    }
    for (const QString &photo : plan.unmatched)
        unmatched.append(quoted(photo));
    list(QStringLiteral("Photos sans château (aucun nom du catalogue ne leur correspond) :"), unmatched);
    list(QStringLiteral("Photos ambiguës (plusieurs châteaux leur correspondent), laissées de côté :"), ambiguous);
    list(QStringLiteral("Châteaux à plusieurs photos, laissées de côté :"), crowded);
    list(QStringLiteral("Photos illisibles :"), tally.unreadable);
    list(QStringLiteral("Photos non écrites :"), tally.failed);
    if (!ignored.isEmpty())
        list(QStringLiteral("Fichiers ignorés, qui ne sont pas des images :"),
             QStringList(ignored.size() > 10 ? ignored.first(10) + QStringList{QStringLiteral("…")} : ignored));

    QStringList parts{
        counted(tally.written, dry ? "photo à écrire" : "photo écrite", dry ? "photos à écrire" : "photos écrites")};
    if (tally.present)
        parts.append(counted(tally.present, "déjà là", "déjà là"));
    if (tally.ready)
        parts.append(counted(tally.ready, "déjà prête", "déjà prêtes"));
    if (!plan.unmatched.isEmpty())
        parts.append(counted(plan.unmatched.size(), "sans château", "sans château"));
    if (!plan.ambiguous.isEmpty())
        parts.append(counted(plan.ambiguous.size(), "ambiguë", "ambiguës"));
    if (!plan.crowded.isEmpty())
        parts.append(counted(plan.crowded.size(), "château à plusieurs photos", "châteaux à plusieurs photos"));
    if (!tally.unreadable.isEmpty())
        parts.append(counted(tally.unreadable.size(), "illisible", "illisibles"));
    if (!tally.failed.isEmpty())
        parts.append(counted(tally.failed.size(), "non écrite", "non écrites"));
    console.line(QStringLiteral("Bilan : ") + parts.join(QStringLiteral(", ")) + u'.');
    if (console.inWindow())
        console.line(QStringLiteral("Vérifiez ensuite le dossier : bouton « Vérifier le dossier »."));
    else
        console.line(QStringLiteral("Vérifiez ensuite le dossier : tourelix-photos check %1").arg(shellQuoted(folder)));

    const bool problems = !plan.unmatched.isEmpty() || !plan.ambiguous.isEmpty() || !plan.crowded.isEmpty() ||
                          !tally.unreadable.isEmpty() || !tally.failed.isEmpty() || creditsLeft;
    if (stopped)
        return ExitCode::Interrupted;
    return problems ? ExitCode::Failure : ExitCode::Success;
}
