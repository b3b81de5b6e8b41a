#include "importer.h"

#include "cards.h"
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

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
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

constexpr qint64 SniffBytes = 4096; // what Qt's readers look at to tell a format

// A file is a photo by its extension, or else by its first bytes, read without ever waiting: a named pipe
// or a pseudo-file of /proc among the photos must not hold the listing (see Lcl::readFileHead).
bool isImageFile(const QString &path)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    if (formats.contains(QFileInfo(path).suffix().toLower().toLatin1()))
        return true;
    QByteArray head = Lcl::readFileHead(path, SniffBytes);
    if (head.isEmpty())
        return false;
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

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

namespace {

// A JPEG, decoded at the reduced scale that fits `frame`, never whole when larger. Throws Error.
FittedPhoto readFittedJpeg(const QString &path, QSize frame)
{
    FittedPhoto photo;
    photo.format = "jpeg";
    Jpeg::Header header;
    const QImage stored = Jpeg::decodeScaled(
        path,
        [frame](const Jpeg::Header &found) {
            // The fitted size, back in the stored picture's orientation.
            return uprightSize(fittedSize(uprightSize(found.size, found.transformation), frame), found.transformation);
        },
        &header);
    photo.original = uprightSize(header.size, header.transformation);
    photo.turned = header.transformation != QImageIOHandler::TransformationNone;
    photo.place = header.place;
    const QImage turned = turnUpright(stored, header.transformation);
    // The reduced decode rounds its size up: fit to the size the whole picture fits to.
    const QSize fitted = fittedSize(photo.original, frame);
    photo.image =
        turned.size() == fitted ? turned : turned.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return photo;
}

// Any other format, read whole within the decoder's limits, then fitted to `frame`. Throws Error.
FittedPhoto readFittedWhole(QFile &file, const QString &path, const QByteArray &format, QSize frame)
{
    if (const QString reason = notWholeReason(file, format); !reason.isEmpty())
        throw Error(photoLoadError(path, reason));
    file.seek(0);
    QImageReader reader(&file, format);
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
    FittedPhoto photo;
    photo.format = format;
    photo.turned = reader.transformation() != QImageIOHandler::TransformationNone;
    photo.original = image.size();
    photo.image = fitInFrame(image, frame);
    return photo;
}

} // namespace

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
    const QByteArray format = QImageReader::imageFormat(&file);
    if (format == "jpeg")
        return readFittedJpeg(path, frame);
    if (format.isEmpty())
        throw Error(photoLoadError(path, QStringLiteral("ce n'est pas une image d'un format connu")));
    return readFittedWhole(file, path, format, frame);
}

void writeJpeg(const QImage &image, const QString &path, const QString &folder)
{
    writePhotoFile(folder.isEmpty() ? QFileInfo(path).path() : folder, path, encodeJpeg(image));
}

namespace {

// One import, step by step: the places, the catalogue, the photos found, then each photo written, the
// credits of the photos replaced, and the report.
class Importer
{
public:
    Importer(const ImportSettings &settings, Console &console) : m_settings(settings), m_console(console) {}
    int run();

private:
    bool placesExist() const;
    bool readCatalogue();
    bool listPhotos();
    void dropDoubleSizes();
    void announce() const;
    void importAll();
    void importOne(const ImportPlan::Match &match);
    bool keepsPhotoThere(const QString &target, const QString &shownTarget, const QString &source);
    void reportWritten(const QString &source, const QString &shownTarget, const FittedPhoto &photo,
                       const BothSizes &sizes) const;
    void write(const QString &target, const BothSizes &sizes, const QByteArray &name);
    void forgetReplacedCredits();
    void givePlace(const QByteArray &name, GeoPoint place);
    void listProblems() const;
    void summary() const;
    int exitCode() const;

    const ImportSettings &m_settings;
    Console &m_console;
    const QString m_command = QStringLiteral("tourelix-photos import");
    QList<QByteArray> m_names;
    QString m_base;                  // the folder the photos are searched in
    QStringList m_photos, m_ignored; // relative to m_base
    ImportPlan m_plan;
    qsizetype m_written = 0, m_present = 0, m_ready = 0;
    QStringList m_unreadable, m_failed;
    QSet<QByteArray> m_replaced; // castles whose photo is now the user's
    bool m_stopped = false;
    bool m_creditsLeft = false;         // the photos are written all the same: not counted as photos not written
    std::optional<CastleCards> m_cards; // read when a photo first gives a place
    bool m_cardsLeft = false;           // the cards file could not take the photos' places
    qsizetype m_placed = 0;             // castles a photo gave their place
};

int Importer::run()
{
    if (!placesExist() || !readCatalogue())
        return ExitCode::Failure;
    if (const qsizetype removed = removeOldTemporaries(m_settings.folder); removed > 0)
        m_console.line(QStringLiteral("Retirés : %1 laissés par une écriture interrompue il y a plus d'un jour.")
                           .arg(counted(removed, "fichier temporaire", "fichiers temporaires")));
    if (!listPhotos()) {
        m_console.error(QStringLiteral("Interrompu : les photos déjà écrites sont complètes."));
        return ExitCode::Interrupted;
    }
    dropDoubleSizes();
    m_plan = planImport(m_photos, m_names);
    announce();
    importAll();
    if (m_stopped)
        m_console.error(QStringLiteral("Interrompu : les photos déjà écrites sont complètes."));
    forgetReplacedCredits();
    listProblems();
    summary();
    return exitCode();
}

bool Importer::placesExist() const
{
    if (!QFileInfo::exists(m_settings.source)) {
        m_console.error(QStringLiteral("%1 : %2 n'existe pas.").arg(m_command, quoted(m_settings.source)));
        return false;
    }
    if (!QFileInfo(m_settings.folder).isDir()) {
        m_console.error(QStringLiteral("%1 : le dossier %2 n'existe pas.").arg(m_command, quoted(m_settings.folder)));
        return false;
    }
    return true;
}

bool Importer::readCatalogue()
{
    TCastles lu, bnl, f1, f2, all;
    try {
        readCastlesFile(QDir(m_settings.folder).filePath(QStringLiteral("castles.txt")), lu, bnl, f1, f2, all);
    } catch (const Error &e) {
        m_console.error(QStringLiteral("%1 : %2\nLes photos prennent le nom des châteaux de castles.txt : placez-le "
                                       "d'abord dans le dossier du quiz.")
                            .arg(m_command, e.message()));
        return false;
    }
    m_names = catalogueNames({all, lu, bnl, f1, f2});
    return true;
}

// The photos, relative to the folder they are searched in; false when asked to stop meanwhile (a large
// tree takes minutes).
bool Importer::listPhotos()
{
    const QFileInfo sourceInfo(m_settings.source);
    if (!sourceInfo.isDir()) {
        m_base = sourceInfo.path();
        m_photos.append(sourceInfo.fileName());
        return true;
    }
    m_base = m_settings.source;
    // The folder's own pics/ inside SOURCE would compete with the photos it is made from.
    const QString pics = canonical(QDir(m_settings.folder).filePath(QStringLiteral("pics")));
    const bool fromPics = canonical(m_settings.source) == pics;
    const QDir sourceDir(sourceInfo.absoluteFilePath());
    QDirIterator it(sourceDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (m_console.stopRequested())
            return false;
        const QString path = it.next();
        if (!fromPics && !pics.isEmpty() && canonical(path).startsWith(pics + u'/'))
            continue;
        (isImageFile(path) ? m_photos : m_ignored).append(sourceDir.relativeFilePath(path));
    }
    m_photos.sort();
    m_ignored.sort();
    return true;
}

// A double-size file beside its photo (pics/ itself, as import made it) is made from the photo's source,
// never matched to a castle of its own.
void Importer::dropDoubleSizes()
{
    const QSet<QString> listed(m_photos.cbegin(), m_photos.cend());
    m_photos.removeIf([&listed](const QString &photo) {
        const qsizetype at = photo.lastIndexOf(QStringLiteral("@2x."));
        return at > 0 && listed.contains(photo.first(at) + photo.sliced(at + 3));
    });
}

void Importer::announce() const
{
    const bool dry = m_settings.dryRun;
    m_console.line(QStringLiteral("%1 de %2 vers %3 : %4 pour %5 du catalogue%6.")
                       .arg(dry ? QStringLiteral("Essai d'importation") : QStringLiteral("Importation"),
                            quoted(m_settings.source), quoted(shownPath(m_settings.folder, QStringLiteral("pics"))),
                            counted(m_photos.size(), "photo", "photos"), counted(m_names.size(), "château", "châteaux"),
                            dry ? QStringLiteral(" (rien n'est écrit)") : QString()));
}

void Importer::importAll()
{
    // Each photo has its line in the report: a step is only worth a bar.
    Progress progress(m_console, m_plan.matches.size(), false);
    for (const ImportPlan::Match &match : std::as_const(m_plan.matches)) {
        if (m_console.stopRequested()) {
            m_stopped = true;
            return;
        }
        progress.step(QString::fromUtf8(match.name));
        importOne(match);
    }
}

void Importer::importOne(const ImportPlan::Match &match)
{
    const QString &folder = m_settings.folder;
    const QString from = QDir(m_base).filePath(match.photo);
    const QString target = photoPath(folder, match.name);
    const QString shownTarget = quoted(shownPath(folder, QStringLiteral("pics/") + photoUnderPics(folder, match.name)));
    if (leadsOutOfPics(match.name)) {
        m_failed.append(
            QStringLiteral("%1 : le nom %2 mènerait hors de pics/.").arg(quoted(match.photo), quoted(match.name)));
        return;
    }
    if (keepsPhotoThere(target, shownTarget, match.photo))
        return;
    FittedPhoto photo;
    try {
        photo = readFitted(from, DoublePhotoFrame);
    } catch (const Error &e) {
        m_unreadable.append(e.message());
        return;
    }
    const BothSizes sizes = bothSizes(photo);
    const bool sameFile = canonical(from) == canonical(target);
    // Remade from itself, a photo that already suits the frame would only lose quality.
    if (sameFile && sizes.photoAsRead) {
        ++m_ready;
        m_console.line(QStringLiteral("  déjà prête : %1").arg(shownTarget));
        return;
    }
    if (!m_settings.dryRun) {
        try {
            // Remade from itself, it is still the photo its credit is for.
            write(target, sizes, sameFile ? QByteArray() : match.name);
        } catch (const Error &e) {
            m_failed.append(e.message());
            return;
        }
        if (photo.place)
            givePlace(match.name, *photo.place);
    }
    ++m_written;
    reportWritten(match.photo, shownTarget, photo, sizes);
}

// A photo already there stays unless asked to go; a painted demo photo is there only until a real one
// comes.
bool Importer::keepsPhotoThere(const QString &target, const QString &shownTarget, const QString &source)
{
    if (!QFileInfo::exists(target) || m_settings.force || isDemoPhoto(target))
        return false;
    ++m_present;
    m_console.line(QStringLiteral("  déjà là : %1 (%2 pour la remplacer par %3)")
                       .arg(shownTarget,
                            m_console.inWindow() ? QStringLiteral("retirez-la du dossier") : QStringLiteral("--force"),
                            quoted(source)));
    return true;
}

void Importer::reportWritten(const QString &source, const QString &shownTarget, const FittedPhoto &photo,
                             const BothSizes &sizes) const
{
    const QSize single = fittedSize(photo.original);
    QString change = photo.original == single ? sizeText(photo.original)
                                              : sizeText(photo.original) + QStringLiteral(" → ") + sizeText(single);
    if (!sizes.doubled.isNull())
        change += QStringLiteral(" et %1 en @2x").arg(sizeText(sizes.doubled.size()));
    m_console.line(QStringLiteral("  %1 : %2 ← %3 (%4%5)")
                       .arg(m_settings.dryRun ? QStringLiteral("à écrire") : QStringLiteral("écrite"), shownTarget,
                            quoted(source), change,
                            photo.turned ? QStringLiteral(", tournée à l'endroit") : QString()));
}

// Both files or neither: the double-size place is checked before the photo replaces anything. `credited`
// names the castle whose credit the new photo takes away (empty: none).
void Importer::write(const QString &target, const BothSizes &sizes, const QByteArray &credited)
{
    PhotoPair files(m_settings.folder, target, encodeJpeg(sizes.photo),
                    sizes.doubled.isNull() ? QByteArray() : encodeJpeg(sizes.doubled));
    files.commitPhoto();
    if (!credited.isEmpty())
        m_replaced.insert(credited);
    try {
        files.commitDoubled();
    } catch (const Error &e) {
        // Only if the folder changed since the check: the photo is in, its credit gone, and this said.
        m_failed.append(e.message());
    }
}

// The credit of a downloaded photo must not stay on the user's photo that replaced it.
void Importer::forgetReplacedCredits()
{
    if (m_replaced.isEmpty())
        return;
    try {
        forgetCredits(m_settings.folder, m_replaced);
    } catch (const Error &e) {
        m_console.error(e.message());
        m_creditsLeft = true;
    }
}

// A photo of the player's own that knows where it was taken places its castle on the map, when nothing
// else did: the cards file is written with the photo.
void Importer::givePlace(const QByteArray &name, GeoPoint place)
{
    if (m_cardsLeft)
        return;
    const QString path = cardsPath(m_settings.folder);
    try {
        if (!m_cards) {
            QStringList problems;
            CastleCards cards = readCardsFile(path, &problems);
            // Writing it again would lose the lines it could not read: they are the user's to mend.
            if (!problems.isEmpty()) {
                for (const QString &problem : std::as_const(problems))
                    m_console.error(problem);
                m_console.error(QStringLiteral("Les positions des photos ne sont pas notées dans pics/fiches.tsv tant "
                                               "que ces lignes y sont."));
                m_cardsLeft = true;
                return;
            }
            m_cards = std::move(cards);
        }
        CastleCards cards = *m_cards;
        if (!::givePlace(cards, name, place))
            return;
        writeCardsFile(path, cards);
        m_cards = std::move(cards);
        ++m_placed;
    } catch (const Error &e) {
        m_console.error(e.message());
        m_cardsLeft = true;
    }
}

void Importer::listProblems() const
{
    const auto list = [this](const QString &title, const QStringList &items) {
        if (items.isEmpty())
            return;
        m_console.line(title);
        for (const QString &item : items)
            m_console.line(QStringLiteral("  ") + item);
    };
    QStringList ambiguous, crowded, unmatched;
    for (const ImportPlan::Ambiguous &photo : m_plan.ambiguous) {
        QStringList candidates;
        for (const QByteArray &name : photo.names)
            candidates.append(quoted(name));
        ambiguous.append(QStringLiteral("%1 : %2 ; renommez-la d'après le château qu'elle montre.")
                             .arg(quoted(photo.photo), candidates.join(QStringLiteral(" ou "))));
    }
    for (const ImportPlan::Crowded &name : m_plan.crowded) {
        QStringList candidates;
        for (const QString &photo : name.photos)
            candidates.append(quoted(photo));
        crowded.append(QStringLiteral("%1 : %2 ; gardez-en une, ou importez l'autre à part.")
                           .arg(quoted(name.name), candidates.join(QStringLiteral(" et "))));
    }
    for (const QString &photo : m_plan.unmatched)
        unmatched.append(quoted(photo));
    list(QStringLiteral("Photos sans château (aucun nom du catalogue ne leur correspond) :"), unmatched);
    list(QStringLiteral("Photos ambiguës (plusieurs châteaux leur correspondent), laissées de côté :"), ambiguous);
    list(QStringLiteral("Châteaux à plusieurs photos, laissées de côté :"), crowded);
    list(QStringLiteral("Photos illisibles :"), m_unreadable);
    list(QStringLiteral("Photos non écrites :"), m_failed);
    if (!m_ignored.isEmpty())
        list(QStringLiteral("Fichiers ignorés, qui ne sont pas des images :"),
             QStringList(m_ignored.size() > 10 ? m_ignored.first(10) + QStringList{QStringLiteral("…")} : m_ignored));
}

void Importer::summary() const
{
    const bool dry = m_settings.dryRun;
    QStringList parts{
        counted(m_written, dry ? "photo à écrire" : "photo écrite", dry ? "photos à écrire" : "photos écrites")};
    if (m_present)
        parts.append(counted(m_present, "déjà là", "déjà là"));
    if (m_ready)
        parts.append(counted(m_ready, "déjà prête", "déjà prêtes"));
    if (!m_plan.unmatched.isEmpty())
        parts.append(counted(m_plan.unmatched.size(), "sans château", "sans château"));
    if (!m_plan.ambiguous.isEmpty())
        parts.append(counted(m_plan.ambiguous.size(), "ambiguë", "ambiguës"));
    if (!m_plan.crowded.isEmpty())
        parts.append(counted(m_plan.crowded.size(), "château à plusieurs photos", "châteaux à plusieurs photos"));
    if (!m_unreadable.isEmpty())
        parts.append(counted(m_unreadable.size(), "illisible", "illisibles"));
    if (!m_failed.isEmpty())
        parts.append(counted(m_failed.size(), "non écrite", "non écrites"));
    m_console.summary(QJsonObject{{QStringLiteral("dryRun"), dry},
                                  {QStringLiteral("written"), m_written},
                                  {QStringLiteral("present"), m_present},
                                  {QStringLiteral("ready"), m_ready},
                                  {QStringLiteral("unmatched"), m_plan.unmatched.size()},
                                  {QStringLiteral("ambiguous"), m_plan.ambiguous.size()},
                                  {QStringLiteral("crowded"), m_plan.crowded.size()},
                                  {QStringLiteral("unreadable"), m_unreadable.size()},
                                  {QStringLiteral("failed"), m_failed.size()},
                                  {QStringLiteral("placed"), m_placed}});
    m_console.line(QStringLiteral("Bilan : ") + parts.join(QStringLiteral(", ")) + u'.');
    if (m_placed > 0)
        m_console.line(QStringLiteral("Position de la photo notée dans pics/fiches.tsv : %1.")
                           .arg(counted(m_placed, "château", "châteaux")));
    if (m_console.inWindow())
        m_console.line(QStringLiteral("Vérifiez ensuite le dossier : bouton « Vérifier le dossier »."));
    else
        m_console.line(QStringLiteral("Vérifiez ensuite le dossier : tourelix-photos check %1")
                           .arg(shellQuoted(m_settings.folder)));
}

int Importer::exitCode() const
{
    if (m_stopped)
        return ExitCode::Interrupted;
    const bool problems = !m_plan.unmatched.isEmpty() || !m_plan.ambiguous.isEmpty() || !m_plan.crowded.isEmpty() ||
                          !m_unreadable.isEmpty() || !m_failed.isEmpty() || m_creditsLeft || m_cardsLeft;
    return problems ? ExitCode::Failure : ExitCode::Success;
}

} // namespace

int importPhotos(const ImportSettings &settings, Console &console)
{
    return Importer(settings, console).run();
}
