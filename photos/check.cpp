/*
 * Turns the facts gathered about a game folder into a report in French, and prints it.
 * checkFolder() has the facts gathered, buildReport() sorts them into sections of findings, each
 * with a severity and the fixes to suggest, and formatReport() lays these out as lines with a
 * closing verdict. The same findings also go to the console one by one, with their totals. An
 * unreadable catalogue leaves out the photo sections, since the entries to compare the photos with
 * are not known. The fixes are only text, often a shell command for the user to run.
 */
#include "check.h"

#include "catalogue/regions.h"
#include "catalogue/utf8.h"
#include "console.h"
#include "exitcode.h"
#include "names.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr qsizetype ListedAtMost = 10; // lines named in one finding before "…"

// "3, 17 et 40", at most ListedAtMost of them.
QString numbers(const QList<qsizetype> &list)
{
    QStringList shown;
    for (qsizetype i = 0; i < list.size() && i < ListedAtMost; ++i)
        shown.append(QString::number(list[i]));
    // The list is cut here, so the numbers end with "…" and no « et », which would announce a last
    // one.
    if (list.size() > ListedAtMost)
        return shown.join(QStringLiteral(", ")) + QStringLiteral("…");
    // One number stands alone and none gives an empty text; takeLast() below needs a list that is
    // not empty.
    if (shown.size() < 2)
        return shown.join(QString());
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
}

qsizetype filled(const FolderFacts &facts, RegionId id)
{
    // The enum's value is the index, so the counts must stay in the order of RegionId.
    return facts.catalogue.filled[static_cast<std::size_t>(id)];
}

qsizetype countryCount(const FolderFacts &facts, QByteArrayView country)
{
    const auto &counts = facts.catalogue.beneluxCountries;
    // Any country other than "L" and "B" reads the third count, which is the one for "NL".
    return country == "L" ? counts[0] : country == "B" ? counts[1] : counts[2];
}

QString regionCounts(const FolderFacts &facts, RegionId id, qsizetype lines)
{
    const RegionInfo &info = region(id);
    const QString places = counted(info.length, "place", "places");
    // Each named list returns its own sentence; All leaves the switch for the one below, which
    // also gives the function a value to return on every path.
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
        // The lone 1 after the count is the mark itself, as in « 3 lignes FRA marquées 1 pour 5
        // places ».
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
    // The advice differs by list because a line enters each in its own way: by its country code,
    // by a mark in column 5, or, for the complete list, by merely being there.
    switch (id) {
    case RegionId::Luxembourg:
        return QStringLiteral("ajoutez à castles.txt %1 « LUX   Nom du château » (le nom en colonne 7 ; "
                              "« LUX B » met aussi la ligne au Benelux).")
            .arg(n);
    case RegionId::Benelux:
        // arg() replaces every occurrence of the lowest marker, so the one count fills both halves
        // of the sentence.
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

// A list with fewer lines than places: the places left are nameless.
Finding shortListFinding(const FolderFacts &facts, RegionId id, qsizetype lines)
{
    // Positive, as regionFindings() comes here only when there are fewer lines than places.
    const qsizetype missing = region(id).length - lines;
    Finding finding{Severity::Error, regionCounts(facts, id, lines), {shortListFix(id, missing)}};
    finding.text += missing == 1 ? QStringLiteral(" La place restante est sans nom")
                                 : QStringLiteral(" Les %1 places restantes sont sans nom").arg(missing);
    // A nameless place asks for the file "pics/.jpg". If that loads, the game merely shows a photo
    // that belongs to no castle, so a warning is enough; if not, the place gives an error while
    // playing and the finding stays an error.
    if (facts.blankPhotoLoads) {
        finding.severity = Severity::Warning;
        finding.text += missing == 1 ? QStringLiteral(" et montre la photo « pics/.jpg ».")
                                     : QStringLiteral(" et montrent la photo « pics/.jpg ».");
    } else {
        finding.text += QStringLiteral(" : le quiz et le diaporama donnent une erreur pour %1 (photo « pics/.jpg » "
                                       "introuvable).")
                            .arg(missing == 1 ? QStringLiteral("elle") : QStringLiteral("chacune"));
    }
    return finding;
}

// A list with more lines than places: those past its length are never asked.
Finding longListFinding(const FolderFacts &facts, RegionId id, qsizetype lines)
{
    const qsizetype length = region(id).length;
    QStringList dropped;
    // Positions count from 0, so with a length of 10 the line at position 10 is the first one left
    // out. A line may have places in several lists, and only its place in this one counts here.
    for (const CatalogueLine &line : facts.catalogue.lines)
        for (const auto &place : line.places)
            if (place.first == id && place.second >= length)
                dropped.append(QStringLiteral("ligne %1 (%2)").arg(line.number).arg(quoted(line.castle.Name)));
    const qsizetype extra = lines - length;
    // first() needs at least ListedAtMost entries. That holds as long as the catalogue's count for
    // the list and the places noted on its lines agree, since extra comes from the former and
    // dropped from the latter.
    if (extra > ListedAtMost) {
        dropped = dropped.first(ListedAtMost);
        dropped.append(QStringLiteral("…"));
    }
    const QString listed = dropped.join(QStringLiteral(", "));
    Finding finding{Severity::Warning,
                    regionCounts(facts, id, lines),
                    {QStringLiteral("gardez dans castles.txt au plus %1 lignes pour cette liste.").arg(length)}};
    // The plural puts both values in with a single arg() call, so a castle name that happens to
    // contain "%2" is not taken for a marker.
    finding.text +=
        extra == 1 ? QStringLiteral(" La ligne de trop n'y entre pas : %1.").arg(listed)
                   : QStringLiteral(" Les %1 lignes de trop n'y entrent pas : %2.").arg(QString::number(extra), listed);
    return finding;
}

// Each list's count, and what its length costs when it is not the one the program plays.
QList<Finding> regionFindings(const FolderFacts &facts)
{
    QList<Finding> findings;
    // The order here is the order of the findings in the report. A list of exactly the right
    // length still gets a note, so the user sees every list's count.
    static constexpr std::array ids{RegionId::Luxembourg, RegionId::Benelux, RegionId::France1, RegionId::France2,
                                    RegionId::All};
    for (const RegionId id : ids) {
        const qsizetype length = region(id).length;
        const qsizetype lines = filled(facts, id);
        if (lines < length)
            findings.append(shortListFinding(facts, id, lines));
        else if (lines > length)
            findings.append(longListFinding(facts, id, lines));
        else
            findings.append({Severity::Note, regionCounts(facts, id, lines), {}});
    }
    return findings;
}

// A line without a name: its entry shows "pics/.jpg", or an error box when that does not load.
Finding nameMissingFinding(const QString &number, bool blankPhotoLoads)
{
    // The same split as for a list that is too short: the entry is an error only when the photo
    // without a name cannot be shown. The fix is the same either way.
    if (blankPhotoLoads)
        return {
            Severity::Warning,
            QStringLiteral("ligne %1 : pas de nom (il commence en colonne 7) ; l'entrée montre la photo "
                           "« pics/.jpg ».")
                .arg(number),
            {QStringLiteral("écrivez le nom à partir de la colonne 7 de la ligne %1, ou supprimez-la.").arg(number)}};
    return {Severity::Error,
            QStringLiteral("ligne %1 : pas de nom (il commence en colonne 7) ; le quiz et le diaporama donnent une "
                           "erreur pour cette entrée.")
                .arg(number),
            {QStringLiteral("écrivez le nom à partir de la colonne 7 de la ligne %1, ou supprimez-la.").arg(number)}};
}

bool isAlnumAt(QByteArrayView text, qsizetype position)
{
    // An empty result counts as neither letter nor digit, which also keeps front() from being
    // called on an empty string.
    const QString character = QString::fromUtf8(Utf8::mid(text, position, 1));
    return !character.isEmpty() && character.front().isLetterOrNumber();
}

// A line whose text is not what the program reads from it. Returns false when the line has no name
// the program can ask for.
bool lineProblems(const CatalogueLine &line, bool blankPhotoLoads, QList<Finding> &findings)
{
    const QString number = QString::number(line.number);
    // first() must not ask for more bytes than there are, so a line of two bytes gives a code of
    // two bytes, which is then unknown.
    const QByteArrayView code = QByteArrayView(line.text).first(qMin<qsizetype>(3, line.text.size()));
    const bool known = code == "LUX" || code == "BEL" || code == "NLD" || code == "FRA";
    // The checks go on after this finding, so one line can earn several.
    if (!QByteArrayView(line.text).isValidUtf8())
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : ce n'est pas du texte UTF-8 ; le nom s'affiche mal et sa "
                                        "photo ne se trouve pas.")
                             .arg(number),
                         {QStringLiteral("enregistrez castles.txt en UTF-8.")}});
    // The mark takes up the three bytes compared with the country codes, so known is false on such
    // a line. Returning at once avoids a second finding about the code, which would only repeat
    // the same cause, and also keeps the line out of the search for duplicates.
    if (line.text.startsWith("\xEF\xBB\xBF")) {
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : une marque d'ordre d'octets (BOM) invisible précède le code "
                                        "de pays, qui n'est donc pas lu ; l'entrée n'est que dans la Liste "
                                        "complète.")
                             .arg(number),
                         {QStringLiteral("enregistrez castles.txt en UTF-8 sans BOM.")}});
        return false; // what follows on the line is shifted by it
    }
    if (!known)
        findings.append(
            {Severity::Warning,
             QStringLiteral("ligne %1 : %2 n'est pas un code de pays ; l'entrée n'est que dans la "
                            "Liste complète.")
                 .arg(number, quoted(Utf8::mid(line.text, 0, 3))),
             {QStringLiteral("écrivez LUX, BEL, NLD ou FRA en colonnes 1 à 3 de la ligne %1.").arg(number)}});
    // False keeps the line out of the duplicates: several lines without a name would otherwise be
    // reported as one castle asked several times.
    if (line.castle.Name.isEmpty()) {
        findings.append(nameMissingFinding(number, blankPhotoLoads));
        return false;
    }
    // Positions count from 0, so 3 and 5 are columns 4 and 6. « LUX Château », written without
    // room for a mark, has its « h » at position 5, and the name read from position 6 on is only «
    // âteau ». With an unknown code the layout is not judged, as the finding above already covers
    // the line.
    if (known && (isAlnumAt(line.text, 3) || isAlnumAt(line.text, 5)))
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : les colonnes 4 et 6 séparent le code, la marque et le nom ; "
                                        "le nom lu est %2.")
                             .arg(number, quoted(line.castle.Name)),
                         {QStringLiteral("écrivez la ligne %1 ainsi : code, espace, marque ou espace, espace, "
                                         "nom (« LUX B Château de Vianden »).")
                              .arg(number)}});
    // The text from column 7 on is compared with the name the catalogue kept. « LUX B  Vianden »,
    // with two spaces before the name, leaves " Vianden" here against "Vianden", and the photo is
    // looked for under the latter.
    if (Utf8::mid(line.text, 6) != line.castle.Name)
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : des espaces ou des caractères invisibles entourent le nom, "
                                        "qui est lu %2 (photo %3).")
                             .arg(number, quoted(line.castle.Name),
                                  quoted(QStringLiteral("pics/%1.jpg").arg(QString::fromUtf8(line.castle.Name)))),
                         {QStringLiteral("retirez-les de la ligne %1.").arg(number)}});
    return true;
}

// Names asked more than once, in the order they first come.
QList<Finding> duplicateFindings(const QList<CatalogueLine> &named)
{
    // A hash has no order of its own, so names remembers in which order the castles first came and
    // the findings follow the file.
    QHash<QByteArray, QList<qsizetype>> seen;
    QList<QByteArray> names;
    for (const CatalogueLine &line : named) {
        // operator[] adds an empty list for a name not met before; that emptiness is what marks
        // the first sighting. The names are compared byte for byte, so two spellings that differ
        // by an accent or a capital are two castles.
        QList<qsizetype> &where = seen[line.castle.Name];
        if (where.isEmpty())
            names.append(line.castle.Name);
        where.append(line.number);
    }
    QList<Finding> findings;
    for (const QByteArray &name : std::as_const(names))
        if (const QList<qsizetype> &where = seen[name]; where.size() > 1)
            findings.append({Severity::Warning,
                             QStringLiteral("%1 figure aux lignes %2 : ce château est demandé plusieurs fois.")
                                 .arg(quoted(name), numbers(where)),
                             {QStringLiteral("gardez une seule de ces lignes, ou distinguez leurs noms.")}});
    return findings;
}

// What the end of the file and its empty lines do.
QList<Finding> textFindings(const CatalogueFacts &catalogue)
{
    QList<Finding> findings;
    // A Ctrl-Z with nothing after it costs no line and is not mentioned.
    if (catalogue.ctrlZLine > 0 && catalogue.bytesAfterCtrlZ > 0)
        findings.append({Severity::Warning,
                         QStringLiteral("ligne %1 : un caractère Ctrl-Z (0x1A) y termine le fichier ; les %2 qui "
                                        "suivent sont ignorés.")
                             .arg(catalogue.ctrlZLine)
                             .arg(counted(catalogue.bytesAfterCtrlZ, "octet", "octets")),
                         {QStringLiteral("retirez ce caractère de la ligne %1.").arg(catalogue.ctrlZLine)}});
    // Only a note: it does not weigh on the verdict, and a quiet report leaves it out.
    if (catalogue.emptyLineCount > 0)
        findings.append(
            {Severity::Note,
             QStringLiteral("%1 %2.").arg(catalogue.emptyLineCount == 1 ? QStringLiteral("ligne vide, sans effet :")
                                                                        : QStringLiteral("lignes vides, sans effet :"),
                                          numbers(catalogue.emptyLines)),
             {}});
    return findings;
}

QList<Finding> lineFindings(const FolderFacts &facts)
{
    QList<Finding> findings;
    // Collects the lines that have a name worth comparing, as decided by lineProblems(), which
    // also appends what it finds to findings. inPlay() is tested first so that a line left out of
    // its list, already named by longListFinding(), brings no findings of its own.
    QList<CatalogueLine> named;
    for (const CatalogueLine &line : facts.catalogue.lines)
        if (inPlay(line) && lineProblems(line, facts.blankPhotoLoads, findings)) // past its list: said with it
            named.append(line);
    return findings + duplicateFindings(named) + textFindings(facts.catalogue);
}

ReportSection catalogueSection(const FolderFacts &facts)
{
    ReportSection section{QStringLiteral("Catalogue %1").arg(quoted(facts.catalogue.shownPath)), {}, {}};
    // Without a readable catalogue the counts below would describe an empty list and bury the real
    // cause under five more errors, so the section stops at this one.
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
    // Both paths are quoted for the shell, since castle names contain spaces and often
    // apostrophes.
    return QStringLiteral("mv %1 %2")
        .arg(shellQuoted(shownPath(folder, QStringLiteral("pics/") + from)),
             shellQuoted(shownPath(folder, QStringLiteral("pics/") + to)));
}

// Where the user's own photos are, in a command to complete.
const QString YourPhotos = QStringLiteral("DOSSIER-DE-VOS-PHOTOS");

QString importCommand(const QString &source, const QString &folder, bool force)
{
    // The placeholder stays bare so that it reads as a word to replace, while a real path is
    // quoted. Passing all the values to one arg() call keeps a "%" followed by a digit in a path
    // from being taken for a marker.
    return QStringLiteral("tourelix-photos import %1%2 %3")
        .arg(force ? QStringLiteral("--force ") : QString(), source == YourPhotos ? source : shellQuoted(source),
             shellQuoted(folder));
}

// What is wrong with the double-size file beside a photo that loads: dense screens show the photo
// itself instead, or a picture that does not cover what it covers.
QList<Finding> doubleSizeFindings(const PhotoFacts &photo, const QString &folder)
{
    // The double-size file is optional, so its absence is not a finding.
    if (!photo.doubleExists)
        return {};
    const QString path = shownPath(folder, QStringLiteral("pics/") + doubleSizePath(photo.file));
    // Removing the file is offered for both problems below, as the photo of normal size is then
    // shown on every screen.
    const QString remove = QStringLiteral("rm ") + shellQuoted(path);
    // Tested before the sizes, which mean nothing for a picture that could not be read.
    if (!photo.doubleError.isEmpty()) {
        const QString why = photo.doubleError.endsWith(u'.') ? photo.doubleError : photo.doubleError + u'.';
        return {{Severity::Warning,
                 QStringLiteral("%1 : %2 Les écrans à haute densité montrent la photo normale à la place.")
                     .arg(quoted(photo.name), why),
                 {remove, QStringLiteral("remplacez %1 par la photo de %2 au double de sa taille.")
                              .arg(quoted(path), quoted(shownPath(folder, QStringLiteral("pics/") + photo.file)))}}};
    }
    // A double of the right size shows the same part of the scene, only sharper, and needs no
    // mention.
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

// The photo sections of the report, one photo after the other.
class PhotoReport
{
public:
    // Keeps a reference to the facts, which must outlive the report. buildReport() respects this
    // by using it as a temporary inside one expression.
    explicit PhotoReport(const FolderFacts &facts);
    // To be called once for each object: it adds to the member sections and to m_fine, so a second
    // call would repeat the findings and count the photos twice. The sections are returned as
    // copies and do not depend on the object afterwards.
    QList<ReportSection> sections();

private:
    QString picsPath(const QString &file) const { return shownPath(m_folder, QStringLiteral("pics/") + file); }
    void sortFiles();
    void missingPhoto(const PhotoFacts &photo);
    Finding unplacedFinding() const;
    void brokenPhoto(const PhotoFacts &photo);
    void loadedPhoto(const PhotoFacts &photo);
    void strayFile(const QString &file);

    const FolderFacts &m_facts;
    const QString m_folder;
    ReportSection m_missing{QStringLiteral("Photos manquantes"), {}, {}};
    ReportSection m_broken{QStringLiteral("Photos illisibles"), {}, {}};
    ReportSection m_large;
    ReportSection m_dense{QStringLiteral("Photos pour écrans à haute densité (@2x)"), {}, {}};
    ReportSection m_strays{QStringLiteral("Photos sans entrée"),
                           {},
                           QStringLiteral("renommez chacune d'après une entrée de castles.txt, ou retirez-la de "
                                          "pics/.")};
    // Filled by sortFiles() in the order of the folder's list, which strayFile() then follows.
    QStringList m_unused;                      // files under pics/ no entry shows
    QHash<QString, QStringList> m_unusedByKey; // by the key of their names
    QHash<QString, QByteArray> m_shownByKey;   // entries whose photo is there
    // Filled while the entries are gone through and read only after that, so that strayFile() does
    // not report such a file a second time.
    QSet<QString> m_nearFiles;                 // unused files said with an entry they nearly name
    QList<const PhotoFacts *> m_unplaced;      // entries without a photo, nor more to say of it
    // Photos that load, including those larger than the frame or with a faulty double-size file.
    qsizetype m_fine = 0;
};

PhotoReport::PhotoReport(const FolderFacts &facts) : m_facts(facts), m_folder(facts.folder)
{
    // Set here because the title and the fix need the frame's size and the folder. The fix belongs
    // to the section and not to each finding: one import of the whole pics/ folder treats every
    // photo too large, so appendSection() prints it once, after them.
    m_large = {
        QStringLiteral("Photos plus grandes que le cadre de %1 × %2").arg(PhotoFrame.width()).arg(PhotoFrame.height()),
        {},
        importCommand(shownPath(m_folder, QStringLiteral("pics")), m_folder, true) +
            QStringLiteral("   (les réduit au cadre et laisse telles quelles celles qui y tiennent)")};
}

// Which files under pics/ the program never shows, and which entries' photos are there.
void PhotoReport::sortFiles()
{
    QSet<QString> used;
    for (const PhotoFacts &photo : m_facts.photos) {
        // A photo that exists but cannot be read is taken as well: brokenPhoto() reports it under
        // its entry, and it must not turn up again as a stray.
        if (photo.exists) {
            used.insert(photo.file);
            // The key leaves out the extension, so that a file such as « X.png » can later be
            // recognised as a second copy of the « X.jpg » that an entry shows.
            m_shownByKey.insert(matchKey(withoutExtension(photo.file)), photo.name);
        }
        if (photo.doubleExists) // said with its entry
            used.insert(doubleSizePath(photo.file));
    }
    // Entries without a name show this file when it loads, so it belongs to them even though no
    // castle bears its name.
    if (m_facts.blankPhotoLoads)
        used.insert(QStringLiteral(".jpg"));
    for (const QString &file : m_facts.files)
        if (!used.contains(file)) {
            m_unused.append(file);
            // One key can have several files, each of them a candidate for an entry whose photo is
            // missing.
            m_unusedByKey[matchKey(withoutExtension(file))].append(file);
        }
}

void PhotoReport::missingPhoto(const PhotoFacts &photo)
{
    // Only files no entry uses are considered, so the advice never takes the photo of another
    // castle. Those with the same key are passed on to nearMisses(), which tells how each name
    // differs from the expected one.
    const QList<NearMiss> near = nearMisses(photo.file, m_unusedByKey.value(matchKey(withoutExtension(photo.file))));
    // With no similar file, no folder in the way and no double-size file, nothing sets this entry
    // apart from the others without a photo, and unplacedFinding() groups them. The pointer kept
    // leads into m_facts.photos, which does not change while the report is built.
    if (near.isEmpty() && !photo.folder && !photo.doubleExists) {
        m_unplaced.append(&photo); // said with the others like it
        return;
    }
    const QString path = picsPath(photo.file);
    Finding finding{Severity::Error, {}, {}};
    finding.text = photo.folder
                       ? QStringLiteral("%1 : %2 est un dossier, pas une photo.").arg(quoted(photo.name), quoted(path))
                       : QStringLiteral("%1 : pas de fichier %2.").arg(quoted(photo.name), quoted(path));
    QStringList seenAs;
    for (const NearMiss &miss : near) {
        // Remembers that the file has been mentioned here, which is why strayFile() must run after
        // all the entries.
        m_nearFiles.insert(miss.file);
        seenAs.append(QStringLiteral("%1 (%2)").arg(quoted(miss.file), miss.differences.join(QStringLiteral(", "))));
        const QString source = picsPath(miss.file);
        // A file already named as a JPEG only needs the right name. One of another format has to
        // go through the import, and its source is removed after « && », thus only if the import
        // succeeded.
        if (formatForFileName(miss.file) == "jpeg")
            finding.fixes.append(mvCommand(m_folder, miss.file, photo.file));
        else // another format: it must become a JPEG
            finding.fixes.append(importCommand(source, m_folder, false) + QStringLiteral(" && rm ") +
                                 shellQuoted(source));
    }
    if (!near.isEmpty())
        finding.text += QStringLiteral(" Dans pics/ : %1.").arg(seenAs.join(QStringLiteral(", ")));
    // Worth saying because the folder seems to hold the castle's photo, yet the double-size file
    // does not replace the normal one.
    if (photo.doubleExists)
        finding.text += QStringLiteral(" %1 est là, mais seule ne suffit pas : le quiz montre la photo à sa "
                                       "taille normale.")
                            .arg(quoted(picsPath(doubleSizePath(photo.file))));
    // The general advice to bring a new photo is kept for entries without a candidate; with a near
    // miss, the commands listed above already mend it.
    if (photo.folder)
        finding.fixes.append(
            QStringLiteral("mettez la photo JPEG de ce château à la place du dossier %1.").arg(quoted(path)));
    else if (near.isEmpty())
        finding.fixes.append(QStringLiteral("mettez une photo JPEG de ce château à ce nom ; %1 la trouve "
                                            "par son nom.")
                                 .arg(importCommand(YourPhotos, m_folder, false)));
    m_missing.findings.append(finding);
}

// The entries whose photo is simply not there, in one finding: one fix mends them all, and their
// names are listed in full on demand.
Finding PhotoReport::unplacedFinding() const
{
    // A single castle reads as an ordinary finding with its exact file name. sections() calls this
    // only when m_unplaced is not empty, so first() has an entry.
    if (m_unplaced.size() == 1) {
        const PhotoFacts &photo = *m_unplaced.first();
        return {Severity::Error,
                QStringLiteral("%1 : pas de fichier %2.").arg(quoted(photo.name), quoted(picsPath(photo.file))),
                {QStringLiteral("mettez une photo JPEG de ce château à ce nom ; %1 la trouve par son nom.")
                     .arg(importCommand(YourPhotos, m_folder, false))}};
    }
    // The full list of names travels with the finding, while the sentence shows at most
    // ListedAtMost of them.
    QStringList names;
    for (const PhotoFacts *photo : m_unplaced)
        names.append(quoted(photo->name));
    QStringList listed = names.first(qMin(names.size(), ListedAtMost));
    QString shown;
    if (names.size() > ListedAtMost) {
        shown = listed.join(QStringLiteral(", ")) + QStringLiteral("…");
    } else {
        // There are at least two names here, one alone having been handled above, so something is
        // left to stand before « et ».
        const QString last = listed.takeLast();
        shown = listed.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
    }
    Finding finding{
        Severity::Error,
        QStringLiteral("%1 sans photo (pas de fichier %2) : %3.")
            .arg(counted(m_unplaced.size(), "château", "châteaux"), quoted(picsPath(QStringLiteral("NOM.jpg"))), shown),
        {QStringLiteral("mettez une photo JPEG de chacun de ces châteaux à son nom ; %1 les trouve par "
                        "leur nom.")
             .arg(importCommand(YourPhotos, m_folder, false))}};
    // One finding, but as many errors as castles: with 40 castles lacking a photo, the verdict
    // counts 40. The names let appendDetail() list them all, and tell appendSection() when the
    // sentence was cut short.
    finding.count = m_unplaced.size();
    finding.names = names;
    return finding;
}

void PhotoReport::brokenPhoto(const PhotoFacts &photo)
{
    const QString path = picsPath(photo.file);
    const QString why = photo.error.endsWith(u'.') ? photo.error : photo.error + u'.';
    Finding finding{Severity::Error, QStringLiteral("%1 : %2").arg(quoted(photo.name), why), {}};
    // A recognised format other than JPEG means a picture stored under the wrong extension, which
    // converting it in place mends. Without a format, or with a JPEG that still fails, the content
    // itself is at fault and only another photo will do.
    if (!photo.format.isEmpty() && photo.format != "jpeg")
        finding.fixes.append(importCommand(path, m_folder, true) +
                             QStringLiteral("   (c'est une image %1 : la convertit en JPEG)")
                                 .arg(QString::fromLatin1(photo.format).toUpper()));
    else
        finding.fixes.append(
            QStringLiteral("remplacez %1 par une photo JPEG lisible de ce château.").arg(quoted(path)));
    m_broken.findings.append(finding);
}

void PhotoReport::loadedPhoto(const PhotoFacts &photo)
{
    ++m_fine;
    m_dense.findings += doubleSizeFindings(photo, m_folder);
    // fittedSize() gives back the same size for a photo that fits the frame, so a difference means
    // that part of it is cut off. No fix is given here, as the section carries one for all.
    if (fittedSize(photo.size) != photo.size)
        m_large.findings.append(
            {Severity::Warning,
             QStringLiteral("%1 : %2 × %3 pixels ; seul le centre s'affiche.")
                 .arg(quoted(photo.name), QString::number(photo.size.width()), QString::number(photo.size.height())),
             {}});
}

void PhotoReport::strayFile(const QString &file)
{
    if (m_nearFiles.contains(file) || formatForFileName(file).isEmpty())
        return; // said with its entry, or no picture (such as the credits of fetched photos)
    const QString path = picsPath(file);
    // The two cases differ in what can be advised: a second copy of a photo already shown can be
    // removed, whereas a file that matches nothing may only be misnamed. The latter has no fix of
    // its own, which makes appendSection() print the section's.
    const auto twin = m_shownByKey.constFind(matchKey(withoutExtension(file)));
    if (twin != m_shownByKey.cend())
        m_strays.findings.append({Severity::Warning,
                                  QStringLiteral("%1 double la photo de %2, qui est là : le programme ne la "
                                                 "montre jamais.")
                                      .arg(quoted(path), quoted(*twin)),
                                  {QStringLiteral("rm ") + shellQuoted(path)}});
    else
        m_strays.findings.append({Severity::Warning,
                                  QStringLiteral("%1 ne correspond à aucune entrée : le programme ne la montre "
                                                 "jamais.")
                                      .arg(quoted(path)),
                                  {}});
}

QList<ReportSection> PhotoReport::sections()
{
    const QString pics = shownPath(m_folder, QStringLiteral("pics"));
    ReportSection overview{QStringLiteral("Photos %1").arg(quoted(pics)), {}, {}};
    // Without the folder every photo would be missing; a single error says so in place of one for
    // each castle, and the other sections are not returned.
    if (!m_facts.picsFolder) {
        overview.findings.append({Severity::Error,
                                  QStringLiteral("le dossier %1 n'existe pas : aucune des %2 n'est là.")
                                      .arg(quoted(pics), counted(m_facts.photos.size(), "photo", "photos")),
                                  {importCommand(YourPhotos, m_folder, false)}});
        return {overview};
    }
    // Has to come before the loop: missingPhoto() looks for candidates in m_unusedByKey, and
    // strayFile() needs m_shownByKey.
    sortFiles();
    for (const PhotoFacts &photo : m_facts.photos) {
        // Each photo takes exactly one of the three paths: not there, there but unreadable, or
        // loaded.
        if (!photo.exists)
            missingPhoto(photo);
        else if (!photo.error.isEmpty())
            brokenPhoto(photo);
        else
            loadedPhoto(photo);
    }
    // Only after the loop is the list of entries without a photo complete.
    if (!m_unplaced.isEmpty())
        m_missing.findings.append(unplacedFinding());
    // Last, because missingPhoto() has by then noted in m_nearFiles the files already mentioned
    // with an entry.
    for (const QString &file : std::as_const(m_unused))
        strayFile(file);
    overview.findings.append({Severity::Note,
                              QStringLiteral("photos qui s'affichent : %1 sur %2 ; %3 dans le dossier.")
                                  .arg(m_fine)
                                  .arg(m_facts.photos.size())
                                  .arg(counted(m_facts.files.size(), "fichier", "fichiers")),
                              {}});
    // Sections without findings are returned too; appendSection() leaves them out when printing.
    return {overview, m_missing, m_broken, m_large, m_dense, m_strays};
}

// What pics/fiches.tsv teaches, and the lines the program leaves out of it.
ReportSection cardsSection(const FolderFacts &facts)
{
    ReportSection section{QStringLiteral("Fiches des châteaux %1")
                              .arg(quoted(shownPath(facts.folder, QStringLiteral("pics/fiches.tsv")))),
                          {},
                          {}};
    // The findings of this section are notes and warnings only, so faulty cards never make
    // hasErrors() true: the game can be played without them.
    section.findings.append({Severity::Note,
                             QStringLiteral("châteaux qui ont une fiche : %1 sur %2, dont %3 avec leur position.")
                                 .arg(facts.cards.cards)
                                 .arg(facts.photos.size())
                                 .arg(facts.cards.placed),
                             {}});
    // This concerns the file as a whole, for which the advice is to remove it; the problems below
    // each concern one line, which the next fetch replaces.
    if (!facts.cards.error.isEmpty())
        section.findings.append({Severity::Warning,
                                 facts.cards.error.endsWith(u'.') ? facts.cards.error : facts.cards.error + u'.',
                                 {QStringLiteral("retirez pics/fiches.tsv : tourelix-photos fetch le refait.")}});
    // The services rebuild the file: a line left out is asked again and rewritten by the next fetch.
    for (const QString &problem : facts.cards.problems)
        section.findings.append(
            {Severity::Warning,
             problem.endsWith(u'.') ? problem : problem + u'.',
             {QStringLiteral("tourelix-photos fetch demande de nouveau la fiche de ce château et réécrit le fichier "
                             "sans cette ligne.")}});
    return section;
}

// The files a killed fetch or import left: the next one removes those older than a day.
ReportSection temporariesSection(const FolderFacts &facts)
{
    ReportSection section{QStringLiteral("Fichiers temporaires laissés"), {}, {}};
    // A day is 86400 seconds and the division drops the remainder: 200000 seconds read as 2 days,
    // and anything under 86400 as less than a day, never as 0 days.
    for (const Lcl::LeftTemporary &file : facts.temporaries)
        section.findings.append(
            {Severity::Warning,
             QStringLiteral("%1 : fichier temporaire d'une écriture interrompue, écrit il y a %2.")
                 .arg(quoted(shownPath(facts.folder, file.path)),
                      file.ageSeconds < 86400 ? QStringLiteral("moins d'un jour")
                                              : counted(file.ageSeconds / 86400, "jour", "jours")),
             {QStringLiteral("tourelix-photos fetch ou import le retire une fois vieux d'un jour ; ou retirez-le "
                             "vous-même si aucune écriture n'est en cours.")}});
    return section;
}

bool isProblem(const Finding &finding)
{
    return finding.severity != Severity::Note;
}

} // namespace

QList<ReportSection> buildReport(const FolderFacts &facts)
{
    QList<ReportSection> report{catalogueSection(facts)};
    // Without a catalogue no entry is known, so the photos have nothing to be compared with. The
    // cards and the temporary files do not depend on it and are still reported.
    if (facts.catalogue.error.isEmpty())
        report += PhotoReport(facts).sections();
    if (facts.cards.exists)
        report.append(cardsSection(facts));
    if (!facts.temporaries.isEmpty())
        report.append(temporariesSection(facts));
    return report;
}

bool hasErrors(const QList<ReportSection> &report)
{
    // Looks at severities only, so a report full of warnings counts as free of errors.
    // checkFolder() takes its exit code from this.
    for (const ReportSection &section : report)
        for (const Finding &finding : section.findings)
            if (finding.severity == Severity::Error)
                return true;
    return false;
}

namespace {

// The problems a report counts, for its verdict.
struct Tally
{
    qsizetype errors = 0;
    qsizetype warnings = 0;
};

void appendSection(QStringList &lines, const ReportSection &section, bool quiet, bool detail, Tally &tally)
{
    // Decides whether a quiet report shows the section at all: one that holds only notes, such as
    // a catalogue whose lists all have the right length, is then left out with its title.
    // Otherwise only an empty section is dropped.
    const bool problems = std::any_of(section.findings.cbegin(), section.findings.cend(), isProblem);
    if (quiet ? !problems : section.findings.isEmpty())
        return;
    lines.append(section.title);
    for (const Finding &finding : section.findings) {
        // Adds the finding's count and not 1, so a finding that groups several castles weighs as
        // many. Notes are not tallied, and they are the only findings the quiet report skips
        // below, so the totals do not depend on that option.
        if (finding.severity == Severity::Error)
            tally.errors += finding.count;
        else if (finding.severity == Severity::Warning)
            tally.warnings += finding.count;
        if (quiet && !isProblem(finding))
            continue;
        // A copy, so that the hint about the option stays in the printed lines and does not alter
        // the finding itself.
        QString text = finding.text;
        // The hint appears only when the sentence had to leave names out and the detail will not
        // follow.
        if (!detail && finding.names.size() > ListedAtMost)
            text += QStringLiteral(" L'option --detail les nomme tous.");
        switch (finding.severity) {
        case Severity::Error:
            lines.append(QStringLiteral("  erreur : ") + text);
            break;
        case Severity::Warning:
            lines.append(QStringLiteral("  attention : ") + text);
            break;
        case Severity::Note:
            lines.append(QStringLiteral("  ") + text);
            break;
        }
        // The first fix is the one recommended and the others are alternatives to it, hence « ou
        // ».
        for (qsizetype i = 0; i < finding.fixes.size(); ++i)
            lines.append((i == 0 ? QStringLiteral("    correction : ") : QStringLiteral("    ou : ")) +
                         finding.fixes[i]);
    }
    // The section's fix is for problems without one of their own. If each problem brought its
    // fixes, printing it as well would give the user contradictory advice; it comes once, after
    // all the findings.
    const bool unmended = std::any_of(section.findings.cbegin(), section.findings.cend(),
                                      [](const Finding &f) { return isProblem(f) && f.fixes.isEmpty(); });
    if (unmended && !section.fix.isEmpty())
        lines.append(QStringLiteral("  correction : ") + section.fix);
}

// Every entry of each group, one a line, under its section's title.
void appendDetail(QStringList &lines, const QList<ReportSection> &report)
{
    for (const ReportSection &section : report)
        for (const Finding &finding : section.findings) {
            // Only grouped findings carry names; the others have already said everything in their
            // sentence.
            if (finding.names.isEmpty())
                continue;
            lines.append(QStringLiteral("%1 : le détail (%2)").arg(section.title).arg(finding.names.size()));
            for (const QString &name : finding.names)
                lines.append(QStringLiteral("  ") + name);
        }
}

QString verdict(const Tally &tally)
{
    // Errors alone decide the closing sentence: with 0 errors and 5 warnings the folder is still
    // said to play without error boxes.
    return QStringLiteral("Bilan : %1, %2 : ")
               .arg(counted(tally.errors, "erreur", "erreurs"),
                    counted(tally.warnings, "avertissement", "avertissements")) +
           (tally.errors == 0 ? QStringLiteral("le dossier se joue sans boîte d'erreur.")
                              : QStringLiteral("le quiz ou le diaporama montrera des boîtes d'erreur."));
}

} // namespace

QStringList formatReport(const QList<ReportSection> &report, bool quiet, bool detail)
{
    QStringList lines;
    Tally tally;
    // The sections fill the tally as they are laid out, so the verdict can only be written after
    // them.
    for (const ReportSection &section : report)
        appendSection(lines, section, quiet, detail, tally);
    if (detail)
        appendDetail(lines, report);
    // A quiet report has no verdict, so a folder without problems gives no line at all.
    if (!quiet)
        lines.append(verdict(tally));
    return lines;
}

int checkFolder(const QString &folder, bool quiet, Console &console, bool detail)
{
    // Checked first, so that a mistyped path gives one clear message and not a report on an empty
    // folder.
    if (!QFileInfo(folder).isDir()) {
        console.error(QStringLiteral("tourelix-photos check : le dossier %1 n'existe pas.").arg(quoted(folder)));
        return ExitCode::Failure;
    }
    // Each photo is decoded: a step of its own, and a chance to stop.
    std::optional<Progress> progress;
    // Called for each photo as the facts are gathered. Returning false asks for a stop, which
    // comes back as facts.stopped. The progress display is created on the first call, since the
    // total is not known before; a folder without photos to decode shows none.
    const FolderFacts facts = gatherFacts(folder, [&console, &progress](const QByteArray &name, qsizetype total) {
        if (console.stopRequested())
            return false;
        if (!progress)
            progress.emplace(console, total, false);
        progress->step(QString::fromUtf8(name));
        return true;
    });
    // The facts are incomplete after a stop, and a report on them would call photos missing that
    // were simply not looked at. The separate exit code tells this case from a folder with errors.
    if (facts.stopped) {
        console.error(QStringLiteral("Interrompu : vérification abandonnée."));
        return ExitCode::Interrupted;
    }
    const QList<ReportSection> report = buildReport(facts);
    // The window's report scrolls: it names every castle without a photo.
    for (const QString &line : formatReport(report, quiet, detail || console.inWindow()))
        console.line(line);
    // Counted again from the report itself, with the same weighting as appendSection(), so these
    // totals agree with the verdict. Every finding is handed over here, notes included, even when
    // the printed lines are quiet.
    qsizetype errors = 0, warnings = 0;
    for (const ReportSection &section : report)
        for (const Finding &finding : section.findings) {
            console.finding(section.title, finding);
            errors += finding.severity == Severity::Error ? finding.count : 0;
            warnings += finding.severity == Severity::Warning ? finding.count : 0;
        }
    console.summary(QJsonObject{{QStringLiteral("errors"), errors}, {QStringLiteral("warnings"), warnings}});
    // Warnings alone still end in success; a script that calls the check fails only on errors.
    return hasErrors(report) ? ExitCode::Failure : ExitCode::Success;
}
