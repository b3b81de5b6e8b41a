#include "fetch.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "photos/cards.h"
#include "photos/console.h"
#include "photos/credits.h"
#include "photos/exitcode.h"
#include "photos/importer.h"
#include "photos/names.h"
#include "photos/photofile.h"
#include "picture/demophoto.h"
#include "picture/fit.h"
#include "picture/picture.h"
#include "wikimedia/article.h"
#include "wikimedia/html.h"
#include "wikimedia/licence.h"
#include "wikimedia/wikimediaclient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString Wikidata = QStringLiteral("Wikidata");
const QString Commons = QStringLiteral("Wikimedia Commons");
const QString Wikipedia = QStringLiteral("Wikipédia");

// Ends the whole run: the service is out of reach, or nothing more can be written.
class Stop : public Error
{
public:
    using Error::Error;
};

// What became of one castle.
enum class Outcome {
    Fetched,
    NoMatch,  // no item of that name in its country
    NoImage,  // items, none with an image
    NotFree,  // the image's licence is not among the free ones
    NotPhoto, // the image is a drawing, a document…
    Failed,   // something went wrong where a photo may well exist
    Present,  // its photo was there: only its card was wanted
};

struct Result
{
    Outcome outcome;
    QString reason; // what the summary says of a castle not fetched
};

// The files to write from a picture sent: the photo, and its double-size file when the picture has
// the pixels for it (never enlarged), empty otherwise.
struct PhotoFiles
{
    QByteArray photo;
    QByteArray doubled;
};

// Each file is the bytes as sent when they are a JPEG that fits its frame upright, otherwise the
// picture fitted into it and encoded as JPEG. Decoded by the program's own bounded loader (JPEG, or
// any format it reads whole within its limits). Throws Error.
PhotoFiles photoFiles(const QByteArray &bytes)
{
    QTemporaryFile received(QDir::temp().filePath(QStringLiteral("tourelix-photos-XXXXXX")));
    if (!received.open() || received.write(bytes) != bytes.size() || !received.flush())
        throw Error(QStringLiteral("fichier temporaire impossible à écrire dans « %1 »")
                        .arg(QDir::toNativeSeparators(QDir::tempPath())));
    FittedPhoto read;
    try {
        // One decode for the double-size frame gives both files.
        read = readFitted(received.fileName(), DoublePhotoFrame);
    } catch (const Error &e) {
        // The reason alone: the temporary file's name means nothing to the user.
        const qsizetype cut = e.message().indexOf(QStringLiteral(" » : "));
        throw Error(QStringLiteral("photo reçue illisible (%1)").arg(cut < 0 ? e.message() : e.message().mid(cut + 5)));
    }
    const BothSizes sizes = bothSizes(read);
    PhotoFiles files;
    files.photo = sizes.photoAsRead ? bytes : encodeJpeg(sizes.photo);
    if (!sizes.doubled.isNull())
        files.doubled = sizes.doubledAsRead ? bytes : encodeJpeg(sizes.doubled);
    return files;
}

// A castle's name as the progress names it: a NUL byte would end the line there on a terminal.
QString castleName(const QByteArray &name)
{
    return QString::fromUtf8(name).replace(QChar(0), QChar::ReplacementCharacter);
}

// The same in a line of the report, where it may not reorder the line around it.
QString shownCastle(const QByteArray &name)
{
    return Lcl::isolatedName(castleName(name));
}

// Originals whose thumbnails are pictures the loader reads: Commons serves JPEG thumbnails of TIFF
// files and PNG ones of PNG files. Drawings (SVG), documents and videos are no photos.
// A description without its type (an answer to a request that did not ask for it) is judged by the
// file's name.
bool isPhotoType(const QString &mime, const QString &title)
{
    static const QStringList types{QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                   QStringLiteral("image/tiff"), QStringLiteral("image/webp"),
                                   QStringLiteral("image/gif")};
    if (mime.isEmpty())
        return title.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
               title.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
    return types.contains(mime);
}

// One castle on its way through the steps; `result` is set once its fate is known.
struct Job
{
    QByteArray name;
    QString country; // its item
    QStringList ids; // of the search, in its order
    QString title;   // "File:…" of the chosen item's image
    QString itemId;  // the chosen item
    QUrl thumb;      // the photo to download
    Wikimedia::ImageInfo info;
    bool photoThere = false;        // only its card is wanted
    std::optional<CastleCard> card; // what its item tells, once found
    QString articleTitle;           // of its card's article
    std::optional<Result> result;
};

// What its item tells of a castle.
void setCard(Job &job, const Wikimedia::Candidate &item)
{
    CastleCard card;
    card.name = job.name;
    card.wikidataId = item.id;
    card.place = item.place;
    card.description = item.description;
    // The link is built from the title alone: never the answer's address, nor the host that serves
    // the introductions.
    card.article = Wikimedia::articleAddress(item.articleTitle);
    if (!card.article.isEmpty())
        job.articleTitle = item.articleTitle;
    job.card = card;
}

// The image of the item chosen for a castle, or why there is none to fetch.
void setImage(Job &job, const Wikimedia::Choice &choice)
{
    if (!choice.chosen) {
        if (choice.reason == Wikimedia::NoCandidate::InCountry)
            job.result = {Outcome::NoMatch, QStringLiteral("rien de ce nom dans son pays sur Wikidata")};
        else
            job.result = {Outcome::NoImage, QStringLiteral("pas d'image sur Wikidata")};
        return;
    }
    job.itemId = choice.chosen->id;
    if (!Wikimedia::isFileName(choice.chosen->image)) {
        job.result = {Outcome::Failed, QStringLiteral("l'image de %1 sur Wikidata n'est pas un nom de fichier : %2")
                                           .arg(job.itemId, quoted(choice.chosen->image.left(200)))};
        return;
    }
    job.title = QStringLiteral("File:") + choice.chosen->image;
}

Wikimedia::Parameters extractsParameters(const QStringList &titles)
{
    return {{QStringLiteral("action"), QStringLiteral("query")}, {QStringLiteral("prop"), QStringLiteral("extracts")},
            {QStringLiteral("exintro"), QStringLiteral("1")},    {QStringLiteral("explaintext"), QStringLiteral("1")},
            {QStringLiteral("redirects"), QStringLiteral("1")},  {QStringLiteral("titles"), titles.join(u'|')}};
}

Wikimedia::Parameters imageInfoParameters(const QStringList &titles)
{
    return {{QStringLiteral("action"), QStringLiteral("query")},
            {QStringLiteral("prop"), QStringLiteral("imageinfo")},
            {QStringLiteral("titles"), titles.join(u'|')},
            {QStringLiteral("iiprop"), QStringLiteral("url|mime|size|extmetadata")},
            // The double-size frame: its thumbnail step also gives the photo, in one download.
            {QStringLiteral("iiurlwidth"), QString::number(DoublePhotoFrame.width())},
            {QStringLiteral("iiurlheight"), QString::number(DoublePhotoFrame.height())},
            {QStringLiteral("iiextmetadatafilter"), QStringLiteral("Artist|LicenseShortName|LicenseUrl")},
            {QStringLiteral("iiextmetadatalanguage"), QStringLiteral("fr")}};
}

class Fetcher
{
public:
    Fetcher(const FetchSettings &settings, Console &console);
    int run();

private:
    bool readFolder(TCastles &castles);
    bool readCredits();
    void readCards();
    void removeTemporaries();
    void listJobs(const TCastles &castles);
    int fetchAll();
    void fetchBatch(Progress &progress);
    void searchBatch(Progress &progress);
    void search(Job &job);
    void readItems();
    QStringList itemsToAsk() const;
    QHash<QString, QString> askItems(const QStringList &toAsk); // id → why no answer served it
    void describeItems(const QStringList &ids, QStringList *leftOut);
    void chooseItem(Job &job, const QHash<QString, QString> &failed);
    void readIntroductions();
    QStringList introductionsToAsk() const;
    void storeIntroductions(const QStringList &titles, QStringList &leftOut);
    void writeCards();
    void readFiles();
    QStringList filesToAsk() const;
    QHash<QString, QString> askFiles(const QStringList &toAsk); // title → why no answer served it
    void describeFiles(const QStringList &titles, QStringList &leftOut);
    void judgeFile(Job &job, const QHash<QString, QString> &failed) const;
    void fetchPhoto(Job &job);
    // The files of a castle's photo, or none with its failure told in `job`.
    std::optional<PhotoFiles> downloadPhoto(Job &job);
    PhotoCredit creditOf(const Job &job) const;
    void retryThrottled();
    QJsonObject api(const QString &service, const QUrl &endpoint, const Wikimedia::Parameters &parameters);
    void write(const QByteArray &name, const PhotoFiles &photo, const PhotoCredit &credit);
    void prepareFolder();
    QString interruptedText() const;
    void summary() const;
    int stop(const QString &why) const;

    const FetchSettings &m_settings;
    const int m_batch; // ids or titles in one call
    Console &m_console;
    WikimediaClient m_client;
    QString m_folder;
    QString m_catalogue;
    bool m_copyCatalogue = false;
    bool m_prepared = false;
    bool m_wrote = false; // anything, this run
    PhotoCredits m_credits;
    CastleCards m_cards;
    bool m_rewriteCards = false; // lines of the file were left out
    QString m_noIntroductions;   // why Wikipedia is not asked again this run; empty while it answers
    qsizetype m_present = 0;
    QList<Job> m_jobs;
    qsizetype m_batchBegin = 0; // the castles under way: [m_batchBegin, m_batchEnd)
    qsizetype m_batchEnd = 0;
    // What the services said of ids and files, kept for the whole run so that none is asked twice
    // (an id no item has is kept as nullopt).
    QHash<QString, std::optional<Wikimedia::Candidate>> m_items;
    QHash<QString, Wikimedia::FileInfo> m_files;
    QHash<QString, QString> m_introductions; // article title → its introduction
    QList<qsizetype> m_throttled;            // castles whose thumbnail the media servers kept refusing
};

// Runs one step that concerns castles but not the run: an answer that cannot be read is their
// failure, returned as its reason; the run's own failures go on up, and so does the service's error
// answer when `apiErrorsUp` (Wikimedia::askInLists() asks again without the value it may concern).
template<typename Step> QString castleStep(Step &&step, bool apiErrorsUp = false)
{
    try {
        step();
    } catch (const RequestFailed &) {
        throw;
    } catch (const Stop &) {
        throw;
    } catch (const Wikimedia::ApiFailure &e) {
        if (apiErrorsUp)
            throw;
        return e.message();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

WikimediaClient::Settings clientSettings(const FetchSettings &settings)
{
    WikimediaClient::Settings client;
    client.userAgent = Wikimedia::userAgent(QCoreApplication::applicationVersion());
    client.retry = settings.retry;
    client.timeoutMs = settings.timeoutMs;
    client.deadlineMs = settings.deadlineMs;
    return client;
}

Fetcher::Fetcher(const FetchSettings &settings, Console &console)
    : m_settings(settings), m_batch(std::clamp(settings.batch, 1, Wikimedia::MaxBatch)), m_console(console),
      m_client(clientSettings(settings)), m_folder(QDir(settings.folder).absolutePath()),
      m_catalogue(QDir(m_folder).filePath(QStringLiteral("castles.txt")))
{
    // A wait is how the step under way stands, not a line of the report: each try's replaces the last.
    m_client.onWait = [this](const QString &service, const QString &why, int ms) {
        if (why.isEmpty())
            m_console.status(QStringLiteral("%1 est surchargé, nouvel essai dans %2").arg(service, durationText(ms)));
        else
            m_console.status(
                QStringLiteral("%1 est occupé (%2) : nouvel essai dans %3.").arg(service, why, durationText(ms)));
    };
}

int Fetcher::run()
{
    TCastles castles;
    if (!readFolder(castles))
        return ExitCode::Failure;
    removeTemporaries();
    listJobs(castles);
    // A request to stop may come from a signal or another thread: looked at while a request is awaited.
    QTimer stopPoll;
    stopPoll.callOnTimeout(&m_client, [this] {
        if (m_console.stopRequested())
            m_client.interrupt();
    });
    stopPoll.start(50);
    return fetchAll();
}

// The catalogue, the credits and the cards; false, the reason shown, when the run cannot begin.
bool Fetcher::readFolder(TCastles &castles)
{
    const QFileInfo folder(m_folder);
    if (folder.exists() && !folder.isDir()) {
        m_console.error(fileErrorMessage(QStringLiteral("Dossier du quiz"), m_folder,
                                         QStringLiteral("c'est un fichier, pas un dossier")));
        return false;
    }
    TCastles lu, bnl, f1, f2;
    try {
        // The folder's own catalogue, or the one the program ships with.
        m_copyCatalogue = !QFileInfo::exists(m_catalogue);
        readCastlesFile(m_copyCatalogue ? QString::fromLatin1(BundledCatalogue) : m_catalogue, lu, bnl, f1, f2,
                        castles);
        if (!readCredits())
            return false;
        readCards();
    } catch (const Error &e) {
        m_console.error(e.message());
        return false;
    }
    return true;
}

bool Fetcher::readCredits()
{
    QStringList problems;
    m_credits = readCreditsFile(creditsPath(m_folder), &problems);
    if (problems.isEmpty())
        return true;
    // Writing the credits again would lose the lines it could not read, and the licences want them:
    // they are the user's to mend.
    for (const QString &problem : std::as_const(problems))
        m_console.error(problem);
    m_console.error(QStringLiteral("Corrigez ou retirez ces lignes de pics/credits.tsv, puis relancez la "
                                   "commande : le fichier n'est pas réécrit tant qu'elles y sont."));
    return false;
}

void Fetcher::removeTemporaries()
{
    if (const qsizetype removed = removeOldTemporaries(m_folder); removed > 0)
        m_console.line(QStringLiteral("Retirés : %1 laissés par une écriture interrompue il y a plus d'un jour.")
                           .arg(counted(removed, "fichier temporaire", "fichiers temporaires")));
}

// Each castle once, whose photo or card is wanted.
void Fetcher::listJobs(const TCastles &castles)
{
    QSet<QByteArray> seen;
    for (const TCastle &castle : castles) {
        if (castle.Name.isEmpty() || seen.contains(castle.Name))
            continue;
        seen.insert(castle.Name);
        Job job;
        // A painted demo photo counts as missing: a real one replaces it.
        if (const QString path = photoPath(m_folder, castle.Name);
            !m_settings.force && QFileInfo::exists(path) && !isDemoPhoto(path)) {
            ++m_present;
            // Its card is asked for until it has one, with the introduction of its article if it has one.
            const CastleCard *card = findCard(m_cards, castle.Name);
            if (card && (card->article.isEmpty() || !card->introduction.isEmpty()))
                continue;
            job.photoThere = true;
        }
        job.name = castle.Name;
        job.country = Wikimedia::countryItem(castle.Country);
        m_jobs.append(job);
    }
    const qsizetype photosWanted =
        std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const Job &job) { return !job.photoThere; });
    m_console.line(QStringLiteral("%1 au catalogue : %2 à chercher, %3 déjà là.")
                       .arg(counted(seen.size(), "château", "châteaux"), counted(photosWanted, "photo", "photos"))
                       .arg(m_present));
}

int Fetcher::fetchAll()
{
    // A step a castle, that of its photo; its search, made ahead with those of its batch, is shown with
    // the count of the castles done.
    Progress progress(m_console, m_jobs.size());
    try {
        if (m_jobs.isEmpty())
            prepareFolder();
        while (m_batchEnd < m_jobs.size())
            fetchBatch(progress);
        retryThrottled();
    } catch (const RequestFailed &e) {
        if (e.kind() != RequestFailed::Interrupted)
            return stop(e.message());
        m_console.error(interruptedText());
        summary();
        return ExitCode::Interrupted;
    } catch (const Stop &e) {
        return stop(e.message());
    }
    summary();
    for (const Job &job : std::as_const(m_jobs))
        if (job.result && job.result->outcome == Outcome::Failed)
            return ExitCode::Failure;
    return ExitCode::Success;
}

// A batch: the searches of as many castles as one entities call can answer, then that call, one
// imageinfo call for their files, then their photos one by one.
void Fetcher::fetchBatch(Progress &progress)
{
    m_batchBegin = m_batchEnd;
    searchBatch(progress);
    readItems();
    readIntroductions();
    writeCards();
    readFiles();
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i) {
        if (m_jobs[i].result)
            progress.skip(); // no photo to fetch
        else
            progress.step(castleName(m_jobs[i].name));
        fetchPhoto(m_jobs[i]);
    }
}

void Fetcher::readCards()
{
    QStringList problems;
    m_cards = readCardsFile(cardsPath(m_folder), &problems);
    if (problems.isEmpty())
        return;
    // The services rebuild what the file held: the castles of the lines left out have no card, so
    // theirs is asked again, and the file is written anew without those lines.
    for (const QString &problem : std::as_const(problems))
        m_console.line(problem);
    m_console.line(QStringLiteral("Ces lignes de pics/fiches.tsv sont laissées de côté : les fiches de ces châteaux "
                                  "sont demandées de nouveau et le fichier est réécrit."));
    m_rewriteCards = true;
}

void Fetcher::retryThrottled()
{
    const QList<qsizetype> throttled = std::exchange(m_throttled, {});
    if (throttled.isEmpty())
        return;
    m_console.line(QStringLiteral("Nouvel essai : %1 par le serveur d'images saturé.")
                       .arg(counted(throttled.size(), "photo refusée", "photos refusées")));
    for (const qsizetype i : throttled) {
        Job &job = m_jobs[i];
        const Result before = *job.result;
        job.result.reset();
        try {
            fetchPhoto(job);
        } catch (...) {
            job.result = before; // what the summary of an interrupted run says of it
            throw;
        }
    }
}

void Fetcher::searchBatch(Progress &progress)
{
    // Filled while one more search (at most SearchLimit new ids) still fits in a call.
    QSet<QString> toAsk;
    while (m_batchEnd < m_jobs.size() &&
           (m_batchEnd == m_batchBegin || toAsk.size() + Wikimedia::SearchLimit <= m_batch)) {
        Job &job = m_jobs[m_batchEnd++];
        progress.ahead(QStringLiteral("recherche : %1").arg(castleName(job.name)));
        search(job);
        for (const QString &id : std::as_const(job.ids))
            if (!m_items.contains(id))
                toAsk.insert(id);
        if (m_client.hasAnswered())
            prepareFolder();
    }
}

void Fetcher::search(Job &job)
{
    if (job.country.isEmpty()) {
        job.result = {Outcome::Failed, QStringLiteral("pays inconnu dans le catalogue")};
        return;
    }
    if (leadsOutOfPics(job.name)) {
        job.result = {Outcome::Failed, QStringLiteral("ce nom mènerait hors du dossier pics")};
        return;
    }
    const QString error = castleStep([&] {
        job.ids = Wikimedia::searchIds(api(Wikidata, m_settings.services.wikidataApi,
                                           {{QStringLiteral("action"), QStringLiteral("wbsearchentities")},
                                            {QStringLiteral("search"), QString::fromUtf8(job.name)},
                                            {QStringLiteral("language"), QStringLiteral("fr")},
                                            {QStringLiteral("uselang"), QStringLiteral("fr")},
                                            {QStringLiteral("type"), QStringLiteral("item")},
                                            {QStringLiteral("limit"), QString::number(Wikimedia::SearchLimit)}}),
                                       Wikimedia::SearchLimit);
    });
    if (!error.isEmpty())
        job.result = {Outcome::Failed, error};
    else if (job.ids.isEmpty())
        job.result = {Outcome::NoMatch, QStringLiteral("rien de ce nom sur Wikidata")};
}

void Fetcher::readItems()
{
    const QHash<QString, QString> failed = askItems(itemsToAsk());
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i)
        chooseItem(m_jobs[i], failed);
}

QStringList Fetcher::itemsToAsk() const
{
    QStringList toAsk;
    QSet<QString> listed;
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i)
        if (!m_jobs[i].result)
            for (const QString &id : std::as_const(m_jobs[i].ids))
                if (!m_items.contains(id) && !listed.contains(id)) {
                    listed.insert(id);
                    toAsk.append(id);
                }
    return toAsk;
}

QHash<QString, QString> Fetcher::askItems(const QStringList &toAsk)
{
    QHash<QString, QString> failed; // id → why no answer served it
    const auto fail = [&failed](const QString &id, const QString &why) { failed.insert(id, why); };
    const auto ask = [&](const QStringList &ids) {
        QStringList leftOut;
        const QString error = castleStep([&] { describeItems(ids, &leftOut); }, true);
        if (!error.isEmpty())
            for (const QString &id : ids)
                fail(id, error);
        return error.isEmpty() ? leftOut : QStringList();
    };
    Wikimedia::askInLists(toAsk, m_batch, QStringLiteral("wbgetentities"), ask, fail);
    return failed;
}

void Fetcher::describeItems(const QStringList &ids, QStringList *leftOut)
{
    const QList<Wikimedia::Candidate> found =
        Wikimedia::candidates(api(Wikidata, m_settings.services.wikidataApi,
                                  Wikimedia::Parameters{{QStringLiteral("action"), QStringLiteral("wbgetentities")},
                                                        {QStringLiteral("ids"), ids.join(u'|')}} +
                                      Wikimedia::entityParameters()),
                              ids, leftOut);
    for (const QString &id : ids)
        if (!leftOut->contains(id))
            m_items.insert(id, std::nullopt);
    for (const Wikimedia::Candidate &candidate : found)
        m_items.insert(candidate.asked, candidate);
}

void Fetcher::chooseItem(Job &job, const QHash<QString, QString> &failed)
{
    if (job.result) {
        if (job.photoThere)
            job.result = {Outcome::Present, {}};
        return;
    }
    QList<Wikimedia::Candidate> inSearchOrder;
    for (const QString &id : std::as_const(job.ids)) {
        if (failed.contains(id)) {
            job.result = job.photoThere ? Result{Outcome::Present, {}} : Result{Outcome::Failed, failed.value(id)};
            return;
        }
        if (const std::optional<Wikimedia::Candidate> item = m_items.value(id))
            inSearchOrder.append(*item);
    }
    const Wikimedia::Choice choice =
        Wikimedia::chooseCandidate(inSearchOrder, QString::fromUtf8(job.name), job.country);
    if (const std::optional<Wikimedia::Candidate> &item = choice.described)
        setCard(job, *item);
    if (job.photoThere) {
        job.result = {Outcome::Present, {}};
        return;
    }
    setImage(job, choice);
}

void Fetcher::readIntroductions()
{
    if (!m_noIntroductions.isEmpty())
        return;
    // A failure leaves the cards without those introductions, asked again on the next run.
    const auto fail = [](const QString &, const QString &) {};
    const auto ask = [&](const QStringList &titles) {
        QStringList leftOut = titles;
        const QString error = castleStep([&] { storeIntroductions(titles, leftOut); }, true);
        return error.isEmpty() ? leftOut : QStringList();
    };
    Wikimedia::askInLists(introductionsToAsk(), m_batch, QStringLiteral("extracts"), ask, fail);
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i) {
        Job &job = m_jobs[i];
        if (job.card && m_introductions.contains(job.articleTitle))
            job.card->introduction = boundedIntroduction(m_introductions.value(job.articleTitle));
    }
}

QStringList Fetcher::introductionsToAsk() const
{
    QStringList toAsk;
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i) {
        const Job &job = m_jobs[i];
        if (job.articleTitle.isEmpty() || m_introductions.contains(job.articleTitle) ||
            toAsk.contains(job.articleTitle))
            continue;
        // The one the card has is the same article's: nothing new to learn.
        if (const CastleCard *card = findCard(m_cards, job.name); card && card->wikidataId == job.card->wikidataId &&
                                                                  card->article == job.card->article &&
                                                                  !card->introduction.isEmpty())
            continue;
        toAsk.append(job.articleTitle);
    }
    return toAsk;
}

void Fetcher::storeIntroductions(const QStringList &titles, QStringList &leftOut)
{
    // At most MaxExtracts introductions an answer: the rest through its continuations, each of which must
    // give more.
    Wikimedia::Parameters next;
    for (qsizetype part = 0; part <= titles.size() && !leftOut.isEmpty(); ++part) {
        const QJsonObject answer = api(Wikipedia, m_settings.services.wikipediaApi, extractsParameters(titles) + next);
        const QHash<QString, QString> found = Wikimedia::extracts(answer, titles, nullptr);
        const qsizetype before = leftOut.size();
        leftOut.removeIf([&](const QString &title) {
            if (!found.contains(title))
                return false;
            m_introductions.insert(title, found.value(title));
            return true;
        });
        next = Wikimedia::extractsContinuation(answer);
        if (next.isEmpty() || leftOut.size() == before)
            break;
    }
}

void Fetcher::writeCards()
{
    CastleCards cards = m_cards;
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i)
        if (m_jobs[i].card)
            mergeCard(cards, *m_jobs[i].card);
    if (cards == m_cards && !m_rewriteCards)
        return;
    prepareFolder();
    try {
        writeCardsFile(cardsPath(m_folder), cards);
    } catch (const Error &e) {
        throw Stop(e.message());
    }
    m_cards = cards;
    m_rewriteCards = false;
    m_wrote = true;
}

void Fetcher::readFiles()
{
    const QHash<QString, QString> failed = askFiles(filesToAsk());
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i)
        judgeFile(m_jobs[i], failed);
}

QStringList Fetcher::filesToAsk() const
{
    QStringList toAsk;
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i) {
        const Job &job = m_jobs[i];
        if (!job.result && !m_files.contains(job.title) && !toAsk.contains(job.title))
            toAsk.append(job.title);
    }
    return toAsk;
}

QHash<QString, QString> Fetcher::askFiles(const QStringList &toAsk)
{
    QHash<QString, QString> failed; // title → why no answer served it
    const auto fail = [&failed](const QString &title, const QString &why) { failed.insert(title, why); };
    const auto ask = [&](const QStringList &titles) {
        QStringList leftOut = titles; // until an answer describes them
        const QString error = castleStep([&] { describeFiles(titles, leftOut); }, true);
        if (error.isEmpty())
            return leftOut;
        for (const QString &title : std::as_const(leftOut))
            fail(title, error);
        return QStringList();
    };
    Wikimedia::askInLists(toAsk, m_batch, QStringLiteral("imageinfo"), ask, fail);
    return failed;
}

void Fetcher::describeFiles(const QStringList &titles, QStringList &leftOut)
{
    // A long answer comes in parts, each describing more files; one that describes none ends it.
    Wikimedia::Parameters next;
    for (qsizetype part = 0; part <= titles.size() && !leftOut.isEmpty(); ++part) {
        const QJsonObject answer = api(Commons, m_settings.services.commonsApi, imageInfoParameters(titles) + next);
        const QHash<QString, Wikimedia::FileInfo> files = Wikimedia::imageInfos(answer, titles);
        const qsizetype before = leftOut.size();
        leftOut.removeIf([&](const QString &title) {
            const Wikimedia::FileInfo file = files.value(title);
            if (file.leftOut)
                return false;
            m_files.insert(title, file);
            return true;
        });
        next = Wikimedia::imageInfoContinuation(answer);
        if (next.isEmpty() || leftOut.size() == before)
            break;
    }
}

void Fetcher::judgeFile(Job &job, const QHash<QString, QString> &failed) const
{
    if (job.result)
        return;
    if (failed.contains(job.title)) {
        job.result = {Outcome::Failed, failed.value(job.title)};
        return;
    }
    const Wikimedia::FileInfo file = m_files.value(job.title);
    const Wikimedia::ImageInfo &info = file.info;
    if (!file.error.isEmpty()) {
        job.result = {Outcome::Failed, file.error};
    } else if (info.missing) {
        job.result = {Outcome::NoImage,
                      QStringLiteral("l'image %1 de %2 manque sur Commons").arg(quoted(job.title.mid(5)), job.itemId)};
    } else if (const QString licence = htmlToPlainText(info.licenceShortName); !isFreeLicence(licence)) {
        job.result = {Outcome::NotFree,
                      QStringLiteral("licence non libre (%1 ; seules valent : %2)")
                          .arg(quoted(licence.isEmpty() ? QStringLiteral("aucune") : licence), freeLicencesText())};
    } else if (!isPhotoType(info.mime, job.title)) {
        job.result = {Outcome::NotPhoto,
                      QStringLiteral("l'image n'est pas une photo (%1)")
                          .arg(info.mime.isEmpty() ? QStringLiteral("type non indiqué, nom sans .jpg ni .jpeg")
                                                   : info.mime.left(100))};
    } else {
        job.info = info;
        job.thumb = Wikimedia::webUrl(info.thumbUrl.toString(), m_settings.services.commonsApi);
        if (job.thumb.isEmpty())
            job.result = {Outcome::Failed,
                          QStringLiteral("adresse de l'image inutilisable : %1").arg(info.thumbUrl.toString())};
    }
}

void Fetcher::fetchPhoto(Job &job)
{
    if (job.result)
        return;
    const std::optional<PhotoFiles> photo = downloadPhoto(job);
    if (!photo)
        return;
    const PhotoCredit credit = creditOf(job);
    if (m_console.stopRequested())
        throw RequestFailed(RequestFailed::Interrupted, QStringLiteral("interrompu"));
    try {
        write(job.name, *photo, credit);
    } catch (const Stop &) {
        throw;
    } catch (const Error &e) {
        job.result = {Outcome::Failed, e.message()};
        return;
    }
    job.result = {Outcome::Fetched, {}};
}

std::optional<PhotoFiles> Fetcher::downloadPhoto(Job &job)
{
    try {
        return photoFiles(m_client.download(Commons, job.thumb));
    } catch (const RequestFailed &e) {
        if (e.kind() == RequestFailed::Busy) {
            // The media servers throttle for seconds to minutes: the others go on, this one is tried
            // again at the end.
            job.result = {Outcome::Failed, QStringLiteral("serveur d'images saturé, relancez plus tard")};
            m_throttled.append(&job - m_jobs.data());
            return std::nullopt;
        }
        if (e.kind() != RequestFailed::Refused && e.kind() != RequestFailed::Broken)
            throw;
        job.result = {Outcome::Failed, QStringLiteral("téléchargement échoué : %1").arg(e.message())};
    } catch (const Error &e) {
        job.result = {Outcome::Failed, QStringLiteral("téléchargement échoué : %1").arg(e.message())};
    }
    return std::nullopt;
}

PhotoCredit Fetcher::creditOf(const Job &job) const
{
    PhotoCredit credit;
    credit.name = job.name;
    credit.wikidataId = job.itemId;
    credit.filePage = Wikimedia::webUrl(job.info.filePage.toString(), m_settings.services.commonsApi).toString();
    credit.author = htmlToPlainText(job.info.artist);
    credit.licence = htmlToPlainText(job.info.licenceShortName);
    credit.licenceUrl = Wikimedia::webUrl(job.info.licenceUrl, m_settings.services.commonsApi).toString();
    // The licence asks for its address: the canonical one when the file's page gives none.
    if (credit.licenceUrl.isEmpty())
        credit.licenceUrl = licenceUrl(credit.licence);
    return credit;
}

QJsonObject Fetcher::api(const QString &service, const QUrl &endpoint, const Wikimedia::Parameters &parameters)
{
    const bool introductions = service == Wikipedia;
    if (introductions && !m_noIntroductions.isEmpty())
        throw Error(m_noIntroductions);
    try {
        return m_client.call(service, endpoint, parameters);
    } catch (const RequestFailed &e) {
        // The introductions are extras: the photos and the rest of the cards come without them, and the
        // cards that lack them ask for them on the next run.
        if (introductions && e.kind() != RequestFailed::Interrupted && e.kind() != RequestFailed::Broken) {
            m_noIntroductions = QStringLiteral("%1 (%2)").arg(e.message(), endpoint.toString());
            m_console.line(QStringLiteral("Introductions de Wikipédia laissées de côté pour cette fois : %1 ; elles "
                                          "seront demandées de nouveau la prochaine fois.")
                               .arg(m_noIntroductions));
            throw Error(m_noIntroductions);
        }
        // Refused here, every later call would be too (a wrong address, a blocked client).
        if (e.kind() == RequestFailed::Refused)
            throw Stop(QStringLiteral("%1 (%2)").arg(e.message(), endpoint.toString()));
        if (e.kind() == RequestFailed::Broken)
            throw Error(e.message());
        throw;
    }
}

void Fetcher::prepareFolder()
{
    if (m_prepared)
        return;
    if (!QDir().mkpath(m_folder))
        throw Stop(fileErrorMessage(QStringLiteral("Impossible de créer le dossier"), m_folder,
                                    QStringLiteral("droits insuffisants ou disque plein")));
    if (m_copyCatalogue) {
        QFile bundled(QString::fromLatin1(BundledCatalogue));
        const QString what = QStringLiteral("Impossible de copier le catalogue dans");
        if (!bundled.open(QIODevice::ReadOnly))
            throw Stop(fileErrorMessage(what, bundled.fileName(), QStringLiteral("catalogue intégré illisible")));
        try {
            Lcl::writeAside(what, m_folder, m_catalogue, bundled.readAll());
        } catch (const Error &e) {
            throw Stop(e.message());
        }
        m_wrote = true;
        m_console.line(
            QStringLiteral("Catalogue des châteaux copié dans %1.").arg(quoted(QDir::toNativeSeparators(m_catalogue))));
    }
    m_prepared = true;
}

void Fetcher::write(const QByteArray &name, const PhotoFiles &photo, const PhotoCredit &credit)
{
    prepareFolder();
    // Both files checked first (the quiz's loader, and the places they go): a photo that fails is this
    // castle's failure, and never replaces one already there.
    PhotoPair files(m_folder, photoPath(m_folder, name), photo.photo, photo.doubled);
    // The credit goes in first: a credit whose photo is missing is fetched again, a photo without
    // its credit would never be.
    PhotoCredits credits = m_credits;
    setCredit(credits, credit);
    const QString creditsFile = creditsPath(m_folder);
    try {
        writeCreditsFile(creditsFile, credits);
    } catch (const Error &e) {
        throw Stop(e.message());
    }
    try {
        files.commitPhoto();
    } catch (const Error &e) {
        try {
            writeCreditsFile(creditsFile, m_credits);
        } catch (const Error &) {
            // The photo's failure is the one to report.
        }
        throw Stop(e.message());
    }
    m_credits = credits;
    m_wrote = true;
    // The double-size file follows its photo, which the quiz needs first; one left from another
    // photo would show another picture. Failing only if the folder changed since the check, it is this
    // castle's failure.
    files.commitDoubled();
}

QString Fetcher::interruptedText() const
{
    QList<QByteArray> abandoned;
    for (qsizetype i = m_batchBegin; i < m_batchEnd; ++i)
        if (!m_jobs[i].result)
            abandoned.append(m_jobs[i].name);
    const QString kept = QStringLiteral(" ; les fichiers déjà écrits sont complets.");
    if (abandoned.isEmpty())
        return QStringLiteral("Interrompu") + kept;
    if (abandoned.size() == 1)
        return QStringLiteral("Interrompu : %1 est abandonné").arg(quoted(castleName(abandoned.first()))) + kept;
    return QStringLiteral("Interrompu : %1 et %2 en cours sont abandonnés")
               .arg(quoted(castleName(abandoned.first())),
                    counted(abandoned.size() - 1, "autre château", "autres châteaux")) +
           kept;
}

int Fetcher::stop(const QString &why) const
{
    const bool decided = std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const Job &job) { return bool(job.result); });
    if (!m_wrote && !decided) {
        // Offline, or a wrong address: nothing was written, nothing to sum up.
        m_console.error(why + QStringLiteral(" : rien n'a été écrit."));
        return ExitCode::Failure;
    }
    m_console.error(why + u'.');
    summary();
    return ExitCode::Failure;
}

void Fetcher::summary() const
{
    qsizetype fetched = 0, notReached = 0;
    QStringList missing;
    QJsonArray missingFacts;
    for (const Job &job : m_jobs) {
        if (!job.result)
            ++notReached;
        else if (job.result->outcome == Outcome::Fetched)
            ++fetched;
        else if (job.result->outcome == Outcome::Present)
            continue;
        else {
            missing << QStringLiteral("  %1 : %2").arg(shownCastle(job.name), job.result->reason);
            missingFacts.append(QJsonObject{{QStringLiteral("castle"), QString::fromUtf8(job.name)},
                                            {QStringLiteral("reason"), job.result->reason}});
        }
    }
    const qsizetype placed =
        std::count_if(m_cards.cbegin(), m_cards.cend(), [](const CastleCard &card) { return bool(card.place); });
    m_console.summary(QJsonObject{{QStringLiteral("fetched"), fetched},
                                  {QStringLiteral("present"), m_present},
                                  {QStringLiteral("missing"), missingFacts},
                                  {QStringLiteral("cards"), m_cards.size()},
                                  {QStringLiteral("placed"), placed},
                                  {QStringLiteral("notReached"), notReached}});
    QStringList lines;
    lines << QStringLiteral("Photos téléchargées : %1").arg(fetched) << QStringLiteral("Déjà là : %1").arg(m_present)
          << QStringLiteral("Introuvables : %1").arg(missing.size()) << missing;
    if (!missing.isEmpty())
        lines << (m_console.inWindow()
                      ? QStringLiteral(
                            "Pour ceux-là, vos propres photos font l'affaire : bouton « Importer mes photos… ».")
                      : QStringLiteral("Pour ceux-là, vos propres photos font l'affaire : tourelix-photos import "
                                       "DOSSIER_DE_VOS_PHOTOS %1")
                            .arg(shellQuoted(m_settings.folder)));
    lines << QStringLiteral("Fiches des châteaux : %1, dont %2 avec leur position").arg(m_cards.size()).arg(placed);
    if (notReached > 0)
        lines << QStringLiteral("Pas encore cherchés : %1 (relancez %2 pour continuer)")
                     .arg(notReached)
                     .arg(m_console.inWindow() ? QStringLiteral("le téléchargement") : QStringLiteral("la commande"));
    m_console.line(lines.join(u'\n'));
}

} // namespace

int fetchPhotos(const FetchSettings &settings, Console &console)
{
    Fetcher fetcher(settings, console);
    return fetcher.run();
}
