#include "checkfacts.h"

#include "catalogue/photopath.h"
#include "catalogue/regions.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "photos/cards.h"
#include "photos/photofile.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <algorithm>

// Whether the line's entry is in a list the program asks from, within the list's length.
bool inPlay(const CatalogueLine &line)
{
    return std::any_of(line.places.cbegin(), line.places.cend(),
                       [](const auto &place) { return place.second < region(place.first).length; });
}

namespace {

// Keeps what the report needs of each line: counts for all, the lines themselves only when they matter,
// so that a catalogue of millions of lines costs what one of a few hundred does.
class LineCollector : public CatalogueObserver
{
public:
    explicit LineCollector(CatalogueFacts &facts) : m_facts(facts) {}
    void lineRead(const CatalogueLine &line) override
    {
        if (line.entry < 0) {
            if (m_facts.emptyLines.size() <= CatalogueFacts::LinesKept)
                m_facts.emptyLines.append(line.number);
            ++m_facts.emptyLineCount;
            return;
        }
        bool keep = inPlay(line);
        for (const auto &[id, index] : line.places) {
            ++m_facts.filled[static_cast<std::size_t>(id)];
            if (id == RegionId::Benelux) {
                const QByteArray &country = line.castle.Country;
                m_facts.beneluxCountries[0] += country == "L";
                m_facts.beneluxCountries[1] += country == "B";
                m_facts.beneluxCountries[2] += country == "NL";
            }
            if (index >= region(id).length && index - region(id).length <= CatalogueFacts::LinesKept)
                keep = true;
        }
        if (keep)
            m_facts.lines.append(line);
    }
    void endedByCtrlZ(qsizetype number, qint64 offset) override
    {
        m_facts.ctrlZLine = number;
        m_offset = offset;
    }
    qint64 offset() const { return m_offset; }

private:
    CatalogueFacts &m_facts;
    qint64 m_offset = -1;
};

} // namespace

QString shownPath(const QString &folder, const QString &relative)
{
    if (folder.isEmpty() || folder == u".")
        return relative;
    return QDir::cleanPath(folder + u'/' + relative);
}

QString photoUnderPics(const QString &folder, QByteArrayView name)
{
    // Every photo path starts the same way: what follows is the photo's place under pics/.
    const qsizetype prefix = photoPath(folder, QByteArrayView()).size() - QStringLiteral(".jpg").size();
    return QDir::fromNativeSeparators(photoPath(folder, name).mid(prefix));
}

CatalogueFacts readCatalogueFacts(const QString &path, const QString &shownPath)
{
    CatalogueFacts facts;
    facts.shownPath = shownPath;
    LineCollector collector(facts);
    TCastles lu, bnl, f1, f2, all;
    try {
        readCastlesFile(path, lu, bnl, f1, f2, all, &collector);
    } catch (const Error &e) {
        facts.error = e.message();
    }
    if (collector.offset() >= 0)
        facts.bytesAfterCtrlZ = qMax<qint64>(0, QFileInfo(path).size() - collector.offset() - 1);
    return facts;
}

namespace {

// Loads a photo as the program would; when it does not load, says why and what the file holds.
void loadPhoto(PhotoFacts &photo, const QString &path)
{
    try {
        photo.size = loadPicture(path, PhotoFrame).fullSize;
    } catch (const Error &e) {
        photo.error = e.message();
        // What the file holds, when it can be read at all: a named pipe would hold the check.
        QString reason;
        Lcl::OpenFile opened = Lcl::openRegularFile(path, &reason);
        QFile file;
        if (opened.isOpen() && file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            photo.format = QImageReader::imageFormat(&file);
    }
}

// An entry's photo and its double-size file.
PhotoFacts readPhotoFacts(const QString &folder, const QByteArray &name)
{
    PhotoFacts photo;
    photo.name = name;
    const QString path = photoPath(folder, photo.name);
    photo.file = photoUnderPics(folder, photo.name);
    photo.exists = Lcl::fileExists(path);
    photo.folder = QFileInfo(path).isDir();
    if (photo.exists)
        loadPhoto(photo, path);
    const QString doubled = doubleSizePath(path);
    photo.doubleExists = Lcl::fileExists(doubled);
    if (photo.doubleExists) {
        PhotoFacts loaded;
        loadPhoto(loaded, doubled);
        photo.doubleError = loaded.error;
        photo.doubleSize = loaded.size;
    }
    return photo;
}

// The names the program can ask for, each once, in catalogue order.
QList<QByteArray> namesInPlay(const CatalogueFacts &catalogue)
{
    QList<QByteArray> names;
    QSet<QByteArray> named;
    for (const CatalogueLine &line : catalogue.lines) {
        if (line.castle.Name.isEmpty() || !inPlay(line) || named.contains(line.castle.Name))
            continue;
        named.insert(line.castle.Name);
        names.append(line.castle.Name);
    }
    return names;
}

// Every file under pics/, relative to it, sorted.
QStringList filesUnder(const QString &pics)
{
    const QDir picsDir(QFileInfo(pics).absoluteFilePath());
    QStringList files;
    QDirIterator it(picsDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(picsDir.relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

FolderFacts gatherFacts(const QString &folder, const PhotoWatch &beforePhoto)
{
    FolderFacts facts;
    facts.folder = folder;
    const QDir dir(folder);
    facts.catalogue = readCatalogueFacts(dir.filePath(QStringLiteral("castles.txt")),
                                         shownPath(folder, QStringLiteral("castles.txt")));
    const QString pics = dir.filePath(QStringLiteral("pics"));
    facts.picsFolder = QFileInfo(pics).isDir();
    if (const QString blank = photoPath(folder, QByteArray()); Lcl::fileExists(blank)) {
        PhotoFacts photo;
        loadPhoto(photo, blank);
        facts.blankPhotoLoads = photo.error.isEmpty();
    }
    const QList<QByteArray> names = namesInPlay(facts.catalogue);
    for (const QByteArray &name : names) {
        if (beforePhoto && !beforePhoto(name, names.size())) {
            facts.stopped = true;
            return facts;
        }
        facts.photos.append(readPhotoFacts(folder, name));
    }
    if (facts.picsFolder)
        facts.files = filesUnder(pics);
    for (Lcl::LeftTemporary file : folderTemporaries(folder)) {
        file.path = QDir::fromNativeSeparators(dir.relativeFilePath(file.path));
        facts.temporaries.append(file);
    }
    const QString cards = cardsPath(folder);
    facts.cards.exists = QFileInfo::exists(cards) || QFileInfo(cards).isSymLink();
    if (facts.cards.exists) {
        try {
            const CastleCards read = readCardsFile(cards, &facts.cards.problems);
            for (const QByteArray &name : names)
                if (const CastleCard *card = findCard(read, name)) {
                    ++facts.cards.cards;
                    facts.cards.placed += card->place ? 1 : 0;
                }
        } catch (const Error &e) {
            facts.cards.error = e.message();
        }
    }
    return facts;
}
