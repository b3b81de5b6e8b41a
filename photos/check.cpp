#include "check.h"

#include "catalogue/photopath.h"
#include "catalogue/regions.h"
#include "catalogue/utf8.h"
#include "console.h"
#include "exitcode.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "names.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <optional>

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype ListedAtMost = 10; // lines named in one finding before "…"

// "3, 17 et 40", at most ListedAtMost of them.
QString numbers(const QList<qsizetype> &list)
{
    QStringList shown;
    for (qsizetype i = 0; i < list.size() && i < ListedAtMost; ++i)
        shown.append(QString::number(list[i]));
    if (list.size() > ListedAtMost)
        return shown.join(QStringLiteral(", ")) + QStringLiteral("…");
    if (shown.size() < 2)
        return shown.join(QString());
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
}

// Whether the line's entry is in a list the program asks from, within the list's length.
bool inPlay(const CatalogueLine &line)
{
    return std::any_of(line.places.cbegin(), line.places.cend(),
                       [](const auto &place) { return place.second < region(place.first).length; });
}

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

qsizetype filled(const FolderFacts &facts, RegionId id)
{
    return facts.catalogue.filled[static_cast<std::size_t>(id)];
}

qsizetype countryCount(const FolderFacts &facts, QByteArrayView country)
{
    const auto &counts = facts.catalogue.beneluxCountries;
    return country == "L" ? counts[0] : country == "B" ? counts[1] : counts[2];
}

QString regionCounts(const FolderFacts &facts, RegionId id, qsizetype lines)
{
    const RegionInfo &info = region(id);
    const QString places = counted(info.length, "place", "places");
    switch (id) {
    case RegionId::Luxembourg:
        return QStringLiteral("Luxembourg : %1 LUX pour %2.").arg(counted(lines, "ligne", "lignes"), places);
    case RegionId::Benelux:
        return QStringLiteral("Benelux : %1 (%2 B, %3 BEL, %4 NLD) pour %5.")
            .arg(counted(lines, "ligne", "lignes"))
            .arg(counted(countryCount(facts, "L"), "LUX marquée", "LUX marquées"))
            .arg(countryCount(facts, "B"))
            .arg(countryCount(facts, "NL"))
            .arg(places);
    case RegionId::France1:
        return QStringLiteral("France I : %1 1 pour %2.")
            .arg(counted(lines, "ligne FRA marquée", "lignes FRA marquées"), places);
    case RegionId::France2:
        return QStringLiteral("France II : %1 FRA pour %2.").arg(counted(lines, "ligne", "lignes"), places);
    case RegionId::All:
        break;
    }
    return QStringLiteral("Liste complète : %1 pour %2.").arg(counted(lines, "ligne", "lignes"), places);
}

QString shortListFix(RegionId id, qsizetype missing)
{
    const QString n = counted(missing, "ligne", "lignes");
    switch (id) {
    case RegionId::Luxembourg:
        return QStringLiteral("ajoutez à castles.txt %1 « LUX   Nom du château » (le nom en colonne 7 ; "
                              "« LUX B » met aussi la ligne au Benelux).")
            .arg(n);
    case RegionId::Benelux:
        return QStringLiteral("ajoutez %1 « BEL   Nom » ou « NLD   Nom », ou marquez B en colonne 5 %1 LUX "
                              "de plus.")
            .arg(n);
    case RegionId::France1:
        return QStringLiteral("marquez 1 en colonne 5 %1 FRA de plus, ou ajoutez %1 « FRA 1 Nom ».").arg(n);
    case RegionId::France2:
        return QStringLiteral("ajoutez à castles.txt %1 « FRA   Nom du château ».").arg(n);
    case RegionId::All:
        break;
    }
    return QStringLiteral("ajoutez à castles.txt %1 de château.").arg(n);
}

QList<Finding> regionFindings(const FolderFacts &facts)
{
    QList<Finding> findings;
    static constexpr std::array ids{RegionId::Luxembourg, RegionId::Benelux, RegionId::France1, RegionId::France2,
                                    RegionId::All};
    for (const RegionId id : ids) {
        const qsizetype length = region(id).length;
        const qsizetype lines = filled(facts, id);
        Finding finding{Severity::Note, regionCounts(facts, id, lines), {}};
        if (lines < length) {
            const qsizetype missing = length - lines;
            const QString rest = missing == 1 ? QStringLiteral(" La place restante est sans nom")
                                              : QStringLiteral(" Les %1 places restantes sont sans nom").arg(missing);
            if (facts.blankPhotoLoads) {
                finding.severity = Severity::Warning;
                finding.text += rest + (missing == 1 ? QStringLiteral(" et montre la photo « pics/.jpg ».")
                                                     : QStringLiteral(" et montrent la photo « pics/.jpg »."));
            } else {
                finding.severity = Severity::Error;
                finding.text += rest + QStringLiteral(" : le quiz et le diaporama donnent une erreur pour %1 (photo "
                                                      "« pics/.jpg » introuvable).")
                                           .arg(missing == 1 ? QStringLiteral("elle") : QStringLiteral("chacune"));
            }
            finding.fixes = {shortListFix(id, missing)};
        } else if (lines > length) {
            QStringList dropped;
            for (const CatalogueLine &line : facts.catalogue.lines)
                for (const auto &place : line.places)
                    if (place.first == id && place.second >= length)
                        dropped.append(QStringLiteral("ligne %1 (%2)").arg(line.number).arg(quoted(line.castle.Name)));
            const qsizetype extra = lines - length;
            if (extra > ListedAtMost) {
                dropped = dropped.first(ListedAtMost);
                dropped.append(QStringLiteral("…"));
            }
            finding.severity = Severity::Warning;
            const QString listed = dropped.join(QStringLiteral(", "));
            finding.text += extra == 1 ? QStringLiteral(" La ligne de trop n'y entre pas : %1.").arg(listed)
                                       : QStringLiteral(" Les %1 lignes de trop n'y entrent pas : %2.")
                                             .arg(QString::number(extra), listed);
            finding.fixes = {QStringLiteral("gardez dans castles.txt au plus %1 lignes pour cette liste.").arg(length)};
        }
        findings.append(finding);
    }
    return findings;
}

bool isAlnumAt(QByteArrayView text, qsizetype position)
{
    const QString character = QString::fromUtf8(Utf8::mid(text, position, 1));
    return !character.isEmpty() && character.front().isLetterOrNumber();
}

QList<Finding> lineFindings(const FolderFacts &facts)
{
    const CatalogueFacts &catalogue = facts.catalogue;
    QList<Finding> findings;
    QHash<QByteArray, QList<qsizetype>> seen;
    QList<QByteArray> names; // in the order they first come
    for (const CatalogueLine &line : catalogue.lines) {
        if (!inPlay(line))
            continue; // said with the lists that are too long
        const QString number = QString::number(line.number);
        const QByteArrayView code = QByteArrayView(line.text).first(qMin<qsizetype>(3, line.text.size()));
        const bool known = code == "LUX" || code == "BEL" || code == "NLD" || code == "FRA";
        if (!QByteArrayView(line.text).isValidUtf8())
            findings.append({Severity::Warning,
                             QStringLiteral("ligne %1 : ce n'est pas du texte UTF-8 ; le nom s'affiche mal et sa "
                                            "photo ne se trouve pas.")
                                 .arg(number),
                             {QStringLiteral("enregistrez castles.txt en UTF-8.")}});
        if (line.text.startsWith("\xEF\xBB\xBF")) {
            findings.append({Severity::Warning,
                             QStringLiteral("ligne %1 : une marque d'ordre d'octets (BOM) invisible précède le code "
                                            "de pays, qui n'est donc pas lu ; l'entrée n'est que dans la Liste "
                                            "complète.")
                                 .arg(number),
                             {QStringLiteral("enregistrez castles.txt en UTF-8 sans BOM.")}});
            continue; // what follows on the line is shifted by it
        }
        if (!known) {
            findings.append(
                {Severity::Warning,
                 QStringLiteral("ligne %1 : %2 n'est pas un code de pays ; l'entrée n'est que dans la "
                                "Liste complète.")
                     .arg(number, quoted(Utf8::mid(line.text, 0, 3))),
                 {QStringLiteral("écrivez LUX, BEL, NLD ou FRA en colonnes 1 à 3 de la ligne %1.").arg(number)}});
        }
        if (line.castle.Name.isEmpty()) {
            Finding finding{Severity::Error,
                            QStringLiteral("ligne %1 : pas de nom (il commence en colonne 7) ; le quiz et le "
                                           "diaporama donnent une erreur pour cette entrée.")
                                .arg(number),
                            {QStringLiteral("écrivez le nom à partir de la colonne 7 de la ligne %1, ou "
                                            "supprimez-la.")
                                 .arg(number)}};
            if (facts.blankPhotoLoads) {
                finding.severity = Severity::Warning;
                finding.text = QStringLiteral("ligne %1 : pas de nom (il commence en colonne 7) ; l'entrée montre "
                                              "la photo « pics/.jpg ».")
                                   .arg(number);
            }
            findings.append(finding);
            continue;
        }
        if (known && (isAlnumAt(line.text, 3) || isAlnumAt(line.text, 5)))
            findings.append({Severity::Warning,
                             QStringLiteral("ligne %1 : les colonnes 4 et 6 séparent le code, la marque et le nom ; "
                                            "le nom lu est %2.")
                                 .arg(number, quoted(line.castle.Name)),
                             {QStringLiteral("écrivez la ligne %1 ainsi : code, espace, marque ou espace, espace, "
                                             "nom (« LUX B Château de Vianden »).")
                                  .arg(number)}});
        if (Utf8::mid(line.text, 6) != line.castle.Name)
            findings.append({Severity::Warning,
                             QStringLiteral("ligne %1 : des espaces ou des caractères invisibles entourent le nom, "
                                            "qui est lu %2 (photo « pics/%3.jpg »).")
                                 .arg(number, quoted(line.castle.Name), QString::fromUtf8(line.castle.Name)),
                             {QStringLiteral("retirez-les de la ligne %1.").arg(number)}});
        QList<qsizetype> &where = seen[line.castle.Name];
        if (where.isEmpty())
            names.append(line.castle.Name);
        where.append(line.number);
    }
    for (const QByteArray &name : names) {
        const QList<qsizetype> &where = seen[name];
        if (where.size() > 1)
            findings.append({Severity::Warning,
                             QStringLiteral("%1 figure aux lignes %2 : ce château est demandé plusieurs fois.")
                                 .arg(quoted(name), numbers(where)),
                             {QStringLiteral("gardez une seule de ces lignes, ou distinguez leurs noms.")}});
    }
    if (catalogue.ctrlZLine > 0 && catalogue.bytesAfterCtrlZ > 0)
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : un caractère Ctrl-Z (0x1A) y termine le fichier ; les %2 qui "
                                        "suivent sont ignorés.")
                             .arg(catalogue.ctrlZLine)
                             .arg(counted(catalogue.bytesAfterCtrlZ, "octet", "octets")),
                         {QStringLiteral("retirez ce caractère de la ligne %1.").arg(catalogue.ctrlZLine)}});
    if (catalogue.emptyLineCount > 0)
        findings.append(
            {Severity::Note,
             QStringLiteral("%1 %2.").arg(catalogue.emptyLineCount == 1 ? QStringLiteral("ligne vide, sans effet :")
                                                                        : QStringLiteral("lignes vides, sans effet :"),
                                          numbers(catalogue.emptyLines)),
             {}});
    return findings;
}

ReportSection catalogueSection(const FolderFacts &facts)
{
    ReportSection section{QStringLiteral("Catalogue %1").arg(quoted(facts.catalogue.shownPath)), {}, {}};
    if (!facts.catalogue.error.isEmpty()) {
        const QString error = facts.catalogue.error;
        section.findings.append(
            {Severity::Error,
             error.endsWith(u'.') ? error : error + u'.',
             {QStringLiteral("placez dans %1 un fichier castles.txt en UTF-8, une ligne par château : "
                             "« LUX B Château de Vianden » (code du pays, marque, nom en colonne 7).")
                  .arg(shellQuoted(facts.folder))}});
        return section;
    }
    section.findings = regionFindings(facts) + lineFindings(facts);
    return section;
}

QString mvCommand(const QString &folder, const QString &from, const QString &to)
{
    return QStringLiteral("mv %1 %2")
        .arg(shellQuoted(shownPath(folder, QStringLiteral("pics/") + from)),
             shellQuoted(shownPath(folder, QStringLiteral("pics/") + to)));
}

// Where the user's own photos are, in a command to complete.
const QString YourPhotos = QStringLiteral("DOSSIER-DE-VOS-PHOTOS");

QString importCommand(const QString &source, const QString &folder, bool force)
{
    return QStringLiteral("tourelix-photos import %1%2 %3")
        .arg(force ? QStringLiteral("--force ") : QString(), source == YourPhotos ? source : shellQuoted(source),
             shellQuoted(folder));
}

// What is wrong with the double-size file beside a photo that loads: dense screens show the photo
// itself instead, or a picture that does not cover what it covers.
QList<Finding> doubleSizeFindings(const PhotoFacts &photo, const QString &folder)
{
    if (!photo.doubleExists)
        return {};
    const QString path = shownPath(folder, QStringLiteral("pics/") + doubleSizePath(photo.file));
    const QString remove = QStringLiteral("rm ") + shellQuoted(path);
    if (!photo.doubleError.isEmpty()) {
        const QString why = photo.doubleError.endsWith(u'.') ? photo.doubleError : photo.doubleError + u'.';
        return {{Severity::Warning,
                 QStringLiteral("%1 : %2 Les écrans à haute densité montrent la photo normale à la place.")
                     .arg(quoted(photo.name), why),
                 {remove, QStringLiteral("remplacez %1 par la photo de %2 au double de sa taille.")
                              .arg(quoted(path), quoted(shownPath(folder, QStringLiteral("pics/") + photo.file)))}}};
    }
    if (isDoubleOf(photo.doubleSize, photo.size))
        return {};
    return {{Severity::Warning,
             QStringLiteral("%1 : %2 fait %3 × %4 pixels, pas le double de la photo (%5 × %6) : les écrans à haute "
                            "densité n'en montrent pas la même partie.")
                 .arg(quoted(photo.name), quoted(path))
                 .arg(photo.doubleSize.width())
                 .arg(photo.doubleSize.height())
                 .arg(photo.size.width())
                 .arg(photo.size.height()),
             {remove}}};
}

QList<ReportSection> photoSections(const FolderFacts &facts)
{
    const QString folder = facts.folder;
    const QString pics = shownPath(folder, QStringLiteral("pics"));
    ReportSection overview{QStringLiteral("Photos %1").arg(quoted(pics)), {}, {}};
    if (!facts.picsFolder) {
        overview.findings.append({Severity::Error,
                                  QStringLiteral("le dossier %1 n'existe pas : aucune des %2 n'est là.")
                                      .arg(quoted(pics), counted(facts.photos.size(), "photo", "photos")),
                                  {importCommand(YourPhotos, folder, false)}});
        return {overview};
    }

    ReportSection missing{QStringLiteral("Photos manquantes"), {}, {}};
    ReportSection broken{QStringLiteral("Photos illisibles"), {}, {}};
    ReportSection large{
        QStringLiteral("Photos plus grandes que le cadre de %1 × %2").arg(PhotoFrame.width()).arg(PhotoFrame.height()),
        {},
        {}};
    large.fix = importCommand(pics, folder, true) +
                QStringLiteral("   (les réduit au cadre et laisse telles quelles celles qui y tiennent)");

    ReportSection dense{QStringLiteral("Photos pour écrans à haute densité (@2x)"), {}, {}};

    QSet<QString> used;
    for (const PhotoFacts &photo : facts.photos) {
        if (photo.exists)
            used.insert(photo.file);
        if (photo.doubleExists) // said with its entry
            used.insert(doubleSizePath(photo.file));
    }
    if (facts.blankPhotoLoads)
        used.insert(QStringLiteral(".jpg"));
    QStringList unused;
    for (const QString &file : facts.files)
        if (!used.contains(file))
            unused.append(file);
    QSet<QString> nearFiles;
    QHash<QString, QStringList> unusedByKey;
    for (const QString &file : unused)
        unusedByKey[matchKey(withoutExtension(file))].append(file);
    QHash<QString, QByteArray> shownByKey; // entries whose photo is there
    for (const PhotoFacts &photo : facts.photos)
        if (photo.exists)
            shownByKey.insert(matchKey(withoutExtension(photo.file)), photo.name);

    qsizetype fine = 0;
    for (const PhotoFacts &photo : facts.photos) {
        const QString name = quoted(photo.name);
        const QString path = shownPath(folder, QStringLiteral("pics/") + photo.file);
        if (!photo.exists) {
            Finding finding{Severity::Error, {}, {}};
            finding.text = photo.folder
                               ? QStringLiteral("%1 : %2 est un dossier, pas une photo.").arg(name, quoted(path))
                               : QStringLiteral("%1 : pas de fichier %2.").arg(name, quoted(path));
            const QList<NearMiss> near =
                nearMisses(photo.file, unusedByKey.value(matchKey(withoutExtension(photo.file))));
            QStringList seenAs;
            for (const NearMiss &miss : near) {
                nearFiles.insert(miss.file);
                seenAs.append(
                    QStringLiteral("%1 (%2)").arg(quoted(miss.file), miss.differences.join(QStringLiteral(", "))));
                const QString source = shownPath(folder, QStringLiteral("pics/") + miss.file);
                if (formatForFileName(miss.file) == "jpeg")
                    finding.fixes.append(mvCommand(folder, miss.file, photo.file));
                else // another format: it must become a JPEG
                    finding.fixes.append(importCommand(source, folder, false) + QStringLiteral(" && rm ") +
                                         shellQuoted(source));
            }
            if (!near.isEmpty())
                finding.text += QStringLiteral(" Dans pics/ : %1.").arg(seenAs.join(QStringLiteral(", ")));
            if (photo.doubleExists)
                finding.text +=
                    QStringLiteral(" %1 est là, mais seule ne suffit pas : le quiz montre la photo à sa "
                                   "taille normale.")
                        .arg(quoted(shownPath(folder, QStringLiteral("pics/") + doubleSizePath(photo.file))));
            if (photo.folder)
                finding.fixes.append(
                    QStringLiteral("mettez la photo JPEG de ce château à la place du dossier %1.").arg(quoted(path)));
            else if (near.isEmpty())
                finding.fixes.append(QStringLiteral("mettez une photo JPEG de ce château à ce nom ; %1 la trouve "
                                                    "par son nom.")
                                         .arg(importCommand(YourPhotos, folder, false)));
            missing.findings.append(finding);
        } else if (!photo.error.isEmpty()) {
            const QString why = photo.error.endsWith(u'.') ? photo.error : photo.error + u'.';
            Finding finding{Severity::Error, QStringLiteral("%1 : %2").arg(name, why), {}};
            if (!photo.format.isEmpty() && photo.format != "jpeg")
                finding.fixes.append(importCommand(path, folder, true) +
                                     QStringLiteral("   (c'est une image %1 : la convertit en JPEG)")
                                         .arg(QString::fromLatin1(photo.format).toUpper()));
            else
                finding.fixes.append(
                    QStringLiteral("remplacez %1 par une photo JPEG lisible de ce château.").arg(quoted(path)));
            broken.findings.append(finding);
        } else {
            ++fine;
            dense.findings += doubleSizeFindings(photo, folder);
            if (fittedSize(photo.size) != photo.size)
                large.findings.append(
                    {Severity::Warning,
                     QStringLiteral("%1 : %2 × %3 pixels ; seul le centre s'affiche.")
                         .arg(name, QString::number(photo.size.width()), QString::number(photo.size.height())),
                     {}});
        }
    }

    ReportSection strays{QStringLiteral("Photos sans entrée"), {}, {}};
    strays.fix = QStringLiteral("renommez chacune d'après une entrée de castles.txt, ou retirez-la de pics/.");
    for (const QString &file : unused) {
        if (nearFiles.contains(file) || formatForFileName(file).isEmpty())
            continue; // said with its entry, or no picture (such as the credits of fetched photos)
        const QString path = shownPath(folder, QStringLiteral("pics/") + file);
        const auto twin = shownByKey.constFind(matchKey(withoutExtension(file)));
        if (twin != shownByKey.cend())
            strays.findings.append({Severity::Warning,
                                    QStringLiteral("%1 double la photo de %2, qui est là : le programme ne la "
                                                   "montre jamais.")
                                        .arg(quoted(path), quoted(*twin)),
                                    {QStringLiteral("rm ") + shellQuoted(path)}});
        else
            strays.findings.append({Severity::Warning,
                                    QStringLiteral("%1 ne correspond à aucune entrée : le programme ne la montre "
                                                   "jamais.")
                                        .arg(quoted(path)),
                                    {}});
    }

    overview.findings.append({Severity::Note,
                              QStringLiteral("photos qui s'affichent : %1 sur %2 ; %3 dans le dossier.")
                                  .arg(fine)
                                  .arg(facts.photos.size())
                                  .arg(counted(facts.files.size(), "fichier", "fichiers")),
                              {}});
    return {overview, missing, broken, large, dense, strays};
}

bool isProblem(const Finding &finding)
{
    return finding.severity != Severity::Note;
}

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

FolderFacts gatherFacts(const QString &folder, const PhotoWatch &beforePhoto)
{
    FolderFacts facts;
    facts.folder = folder;
    const QDir dir(folder);
    facts.catalogue = readCatalogueFacts(dir.filePath(QStringLiteral("castles.txt")),
                                         shownPath(folder, QStringLiteral("castles.txt")));
    const QString pics = dir.filePath(QStringLiteral("pics"));
    facts.picsFolder = QFileInfo(pics).isDir();

    const auto load = [](PhotoFacts &photo, const QString &path) {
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
    };
    const QString blank = photoPath(folder, QByteArray());
    if (Lcl::fileExists(blank)) {
        PhotoFacts photo;
        load(photo, blank);
        facts.blankPhotoLoads = photo.error.isEmpty();
    }

    QList<QByteArray> names;
    QSet<QByteArray> named;
    for (const CatalogueLine &line : facts.catalogue.lines) {
        if (line.castle.Name.isEmpty() || !inPlay(line) || named.contains(line.castle.Name))
            continue;
        named.insert(line.castle.Name);
        names.append(line.castle.Name);
    }
    for (const QByteArray &name : std::as_const(names)) {
        if (beforePhoto && !beforePhoto(name, names.size())) {
            facts.stopped = true;
            return facts;
        }
        PhotoFacts photo;
        photo.name = name;
        const QString path = photoPath(folder, photo.name);
        photo.file = photoUnderPics(folder, photo.name);
        photo.exists = Lcl::fileExists(path);
        photo.folder = QFileInfo(path).isDir();
        if (photo.exists)
            load(photo, path);
        const QString doubled = doubleSizePath(path);
        photo.doubleExists = Lcl::fileExists(doubled);
        if (photo.doubleExists) {
            PhotoFacts loaded;
            load(loaded, doubled);
            photo.doubleError = loaded.error;
            photo.doubleSize = loaded.size;
        }
        facts.photos.append(photo);
    }

    if (facts.picsFolder) {
        const QDir picsDir(QFileInfo(pics).absoluteFilePath());
        QDirIterator it(picsDir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            facts.files.append(picsDir.relativeFilePath(it.next()));
        facts.files.sort();
    }
    return facts;
}

QList<ReportSection> buildReport(const FolderFacts &facts)
{
    QList<ReportSection> report{catalogueSection(facts)};
    if (facts.catalogue.error.isEmpty())
        report += photoSections(facts);
    return report;
}

bool hasErrors(const QList<ReportSection> &report)
{
    for (const ReportSection &section : report)
        for (const Finding &finding : section.findings)
            if (finding.severity == Severity::Error)
                return true;
    return false;
}

QStringList formatReport(const QList<ReportSection> &report, bool quiet)
{
    QStringList lines;
    qsizetype errors = 0, warnings = 0;
    for (const ReportSection &section : report) {
        const bool problems = std::any_of(section.findings.cbegin(), section.findings.cend(), isProblem);
        if (quiet ? !problems : section.findings.isEmpty())
            continue;
        lines.append(section.title);
        for (const Finding &finding : section.findings) {
            if (finding.severity == Severity::Error)
                ++errors;
            else if (finding.severity == Severity::Warning)
                ++warnings;
            if (quiet && !isProblem(finding))
                continue;
            switch (finding.severity) {
            case Severity::Error:
                lines.append(QStringLiteral("  erreur : ") + finding.text);
                break;
            case Severity::Warning:
                lines.append(QStringLiteral("  attention : ") + finding.text);
                break;
            case Severity::Note:
                lines.append(QStringLiteral("  ") + finding.text);
                break;
            }
            for (qsizetype i = 0; i < finding.fixes.size(); ++i)
                lines.append((i == 0 ? QStringLiteral("    correction : ") : QStringLiteral("    ou : ")) +
                             finding.fixes[i]);
        }
        const bool unmended = std::any_of(section.findings.cbegin(), section.findings.cend(),
                                          [](const Finding &f) { return isProblem(f) && f.fixes.isEmpty(); });
        if (unmended && !section.fix.isEmpty())
            lines.append(QStringLiteral("  correction : ") + section.fix);
    }
    if (quiet)
        return lines;
    QString verdict =
        QStringLiteral("Bilan : %1, %2 : ")
            .arg(counted(errors, "erreur", "erreurs"), counted(warnings, "avertissement", "avertissements"));
    verdict += errors == 0 ? QStringLiteral("le dossier se joue sans boîte d'erreur.")
                           : QStringLiteral("le quiz ou le diaporama montrera des boîtes d'erreur.");
    lines.append(verdict);
    return lines;
}

int checkFolder(const QString &folder, bool quiet, Console &console)
{
    if (!QFileInfo(folder).isDir()) {
        console.error(QStringLiteral("tourelix-photos check : le dossier %1 n'existe pas.").arg(quoted(folder)));
        return ExitCode::Failure;
    }
    // Each photo is decoded: a step of its own, and a chance to stop.
    std::optional<Progress> progress;
    const FolderFacts facts = gatherFacts(folder, [&console, &progress](const QByteArray &name, qsizetype total) {
        if (console.stopRequested())
            return false;
        if (!progress)
            progress.emplace(console, total, false);
        progress->step(QString::fromUtf8(name));
        return true;
    });
    if (facts.stopped) {
        console.error(QStringLiteral("Interrompu : vérification abandonnée."));
        return ExitCode::Interrupted;
    }
    const QList<ReportSection> report = buildReport(facts);
    for (const QString &line : formatReport(report, quiet))
        console.line(line);
    return hasErrors(report) ? ExitCode::Failure : ExitCode::Success;
}
