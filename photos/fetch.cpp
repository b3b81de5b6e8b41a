#include "fetch.h"

#include "catalogue/photopath.h"
#include "catalogue/readcastles.h"
#include "lcl/error.h"
#include "photos/command.h"
#include "photos/console.h"
#include "photos/credits.h"
#include "photos/fetchinterrupt.h"
#include "photos/html.h"
#include "photos/importer.h"
#include "photos/licence.h"
#include "photos/options.h"
#include "photos/wikimediaclient.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>

namespace {

const QString Wikidata = QStringLiteral("Wikidata");
const QString Commons = QStringLiteral("Wikimedia Commons");

// Ends the whole run: the service is out of reach, or nothing more can be written.
class Stop : public Error
{
public:
    using Error::Error;
};

// What became of one castle.
enum class Outcome {
    Fetched,
    NoMatch, // no item of that name in its country
    NoImage, // items, none with an image
    NotFree, // the image's licence is not among the free ones
    NotJpeg, // the image is a drawing, a PNG…
    Failed,  // something went wrong where a photo may well exist
};

struct Result
{
    Outcome outcome;
    QString reason; // what the summary says of a castle not fetched
};

struct Missing
{
    QByteArray name;
    Result result;
};

// The files to write from a picture sent: the photo, and its double-size file when the picture has
// the pixels for it (never enlarged), empty otherwise.
struct PhotoFiles
{
    QByteArray photo;
    QByteArray doubled;
};

QByteArray encodedJpeg(const QImage &image)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        throw Error(QStringLiteral("photo impossible à réduire (%1)").arg(writer.errorString()));
    return out.data();
}

// The photo is the bytes as sent when they are a JPEG that fits the frame, otherwise the picture
// fitted into it and encoded again; the same for the double-size file and its frame. Throws Error
// when they are no readable JPEG.
PhotoFiles photoFiles(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // the quiz turns photos upright too: the frame holds the upright size
    if (reader.format() != "jpeg")
        throw Error(QStringLiteral("le fichier reçu n'est pas une photo JPEG"));
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("photo JPEG illisible (%1)").arg(reader.errorString()));
    PhotoFiles files;
    const QSize single = fittedSize(image.size());
    files.photo = single == image.size() ? bytes : encodedJpeg(fitInFrame(image));
    const QSize doubled = fittedSize(image.size(), DoublePhotoFrame);
    if (isDoubleOf(doubled, single))
        files.doubled = doubled == image.size() ? bytes : encodedJpeg(fitInFrame(image, DoublePhotoFrame));
    return files;
}

class Fetcher
{
public:
    Fetcher(const FetchSettings &settings, Console &console);
    int run();

private:
    Result fetchOne(const TCastle &castle);
    QJsonObject api(const QString &service, const QUrl &endpoint, const QUrlQuery &query);
    void write(const QByteArray &name, const PhotoFiles &photo, const PhotoCredit &credit);
    void prepareFolder();
    void summary(qsizetype notReached) const;
    int stop(const QString &why, qsizetype notReached) const;

    const FetchSettings &m_settings;
    Console &m_console;
    WikimediaClient m_client;
    QString m_folder;
    QString m_catalogue;
    bool m_copyCatalogue = false;
    bool m_prepared = false;
    bool m_wrote = false; // anything, this run
    PhotoCredits m_credits;
    qsizetype m_fetched = 0;
    qsizetype m_present = 0;
    QList<Missing> m_missing;
};

WikimediaClient::Settings clientSettings(const FetchSettings &settings)
{
    WikimediaClient::Settings client;
    client.userAgent = Wikimedia::userAgent(QCoreApplication::applicationVersion());
    client.retry = settings.retry;
    client.timeoutMs = settings.timeoutMs;
    return client;
}

Fetcher::Fetcher(const FetchSettings &settings, Console &console)
    : m_settings(settings), m_console(console), m_client(clientSettings(settings)),
      m_folder(QDir(settings.folder).absolutePath()),
      m_catalogue(QDir(m_folder).filePath(QStringLiteral("castles.txt")))
{
    m_client.onWait = [this](const QString &service, const QString &why, int ms) {
        m_console.line(
            QStringLiteral("%1 est occupé (%2) : nouvel essai dans %3.").arg(service, why, durationText(ms)));
    };
}

int Fetcher::run()
{
    const QFileInfo folder(m_folder);
    if (folder.exists() && !folder.isDir()) {
        m_console.error(fileErrorMessage(QStringLiteral("Dossier du quiz"), m_folder,
                                         QStringLiteral("c'est un fichier, pas un dossier")));
        return ExitCode::Failure;
    }
    TCastles lu, bnl, f1, f2, all;
    try {
        // The folder's own catalogue, or the one the program ships with.
        m_copyCatalogue = !QFileInfo::exists(m_catalogue);
        readCastlesFile(m_copyCatalogue ? QString::fromLatin1(BundledCatalogue) : m_catalogue, lu, bnl, f1, f2, all);
        m_credits = readCreditsFile(creditsPath(m_folder));
    } catch (const Error &e) {
        m_console.error(e.message());
        return ExitCode::Failure;
    }

    TCastles work;
    QSet<QByteArray> seen;
    for (const TCastle &castle : all) {
        if (castle.Name.isEmpty() || seen.contains(castle.Name))
            continue;
        seen.insert(castle.Name);
        if (!m_settings.force && QFileInfo::exists(photoPath(m_folder, castle.Name)))
            ++m_present;
        else
            work.append(castle);
    }
    m_console.line(QStringLiteral("%1 châteaux au catalogue : %2 photos à chercher, %3 déjà là.")
                       .arg(seen.size())
                       .arg(work.size())
                       .arg(m_present));

    InterruptWatcher watcher;
    QObject::connect(&watcher, &InterruptWatcher::interrupted, &m_client, &WikimediaClient::interrupt);
    Progress progress(m_console, work.size());
    qsizetype next = 0;
    try {
        if (work.isEmpty())
            prepareFolder();
        for (; next < work.size(); ++next) {
            const TCastle &castle = work[next];
            progress.step(QString::fromUtf8(castle.Name));
            const Result result = fetchOne(castle);
            if (result.outcome == Outcome::Fetched)
                ++m_fetched;
            else
                m_missing.append({castle.Name, result});
            if (m_client.hasAnswered())
                prepareFolder();
        }
    } catch (const RequestFailed &e) {
        if (e.kind() != RequestFailed::Interrupted)
            return stop(e.message(), work.size() - next);
        m_console.error(QStringLiteral("Interrompu : « %1 » est abandonné ; les fichiers déjà écrits sont complets.")
                            .arg(QString::fromUtf8(work[next].Name)));
        summary(work.size() - next);
        return ExitCode::Interrupted;
    } catch (const Stop &e) {
        return stop(e.message(), work.size() - next);
    }
    summary(0);
    for (const Missing &missing : m_missing)
        if (missing.result.outcome == Outcome::Failed)
            return ExitCode::Failure;
    return ExitCode::Success;
}

Result Fetcher::fetchOne(const TCastle &castle)
{
    const QString name = QString::fromUtf8(castle.Name);
    const QString country = Wikimedia::countryItem(castle.Country);
    if (country.isEmpty())
        return {Outcome::Failed, QStringLiteral("pays inconnu dans le catalogue")};
    if (leadsOutOfPics(castle.Name))
        return {Outcome::Failed, QStringLiteral("ce nom mènerait hors du dossier pics")};

    try {
        QUrlQuery search;
        search.addQueryItem(QStringLiteral("action"), QStringLiteral("wbsearchentities"));
        search.addQueryItem(QStringLiteral("search"), name);
        search.addQueryItem(QStringLiteral("language"), QStringLiteral("fr"));
        search.addQueryItem(QStringLiteral("uselang"), QStringLiteral("fr"));
        search.addQueryItem(QStringLiteral("type"), QStringLiteral("item"));
        search.addQueryItem(QStringLiteral("limit"), QStringLiteral("7"));
        const QStringList ids = Wikimedia::searchIds(api(Wikidata, m_settings.wikidataApi, search));
        if (ids.isEmpty())
            return {Outcome::NoMatch, QStringLiteral("rien de ce nom sur Wikidata")};

        QUrlQuery entities;
        entities.addQueryItem(QStringLiteral("action"), QStringLiteral("wbgetentities"));
        entities.addQueryItem(QStringLiteral("ids"), ids.join(u'|'));
        entities.addQueryItem(QStringLiteral("props"), QStringLiteral("claims|labels"));
        entities.addQueryItem(QStringLiteral("languages"), QStringLiteral("fr"));
        const Wikimedia::Choice choice = Wikimedia::chooseCandidate(
            Wikimedia::candidates(api(Wikidata, m_settings.wikidataApi, entities), ids), name, country);
        if (!choice.chosen) {
            if (choice.reason == Wikimedia::NoCandidate::InCountry)
                return {Outcome::NoMatch, QStringLiteral("rien de ce nom dans son pays sur Wikidata")};
            return {Outcome::NoImage, QStringLiteral("pas d'image sur Wikidata")};
        }
        const Wikimedia::Candidate &item = *choice.chosen;

        QUrlQuery file;
        file.addQueryItem(QStringLiteral("action"), QStringLiteral("query"));
        file.addQueryItem(QStringLiteral("prop"), QStringLiteral("imageinfo"));
        file.addQueryItem(QStringLiteral("titles"), QStringLiteral("File:") + item.image);
        file.addQueryItem(QStringLiteral("iiprop"), QStringLiteral("url|mime|size|extmetadata"));
        // The double-size frame: its thumbnail step also gives the photo, in one download.
        file.addQueryItem(QStringLiteral("iiurlwidth"), QString::number(DoublePhotoFrame.width()));
        file.addQueryItem(QStringLiteral("iiurlheight"), QString::number(DoublePhotoFrame.height()));
        file.addQueryItem(QStringLiteral("iiextmetadatafilter"), QStringLiteral("Artist|LicenseShortName|LicenseUrl"));
        file.addQueryItem(QStringLiteral("iiextmetadatalanguage"), QStringLiteral("fr"));
        const Wikimedia::ImageInfo info = Wikimedia::imageInfo(api(Commons, m_settings.commonsApi, file));
        if (info.missing)
            return {Outcome::NoImage,
                    QStringLiteral("l'image « %1 » de %2 manque sur Commons").arg(item.image, item.id)};
        const QString licence = htmlToPlainText(info.licenceShortName);
        if (!isFreeLicence(licence))
            return {Outcome::NotFree,
                    QStringLiteral("licence non libre (« %1 » ; seules valent : %2)")
                        .arg(licence.isEmpty() ? QStringLiteral("aucune") : licence, freeLicencesText())};
        if (info.mime != u"image/jpeg")
            return {Outcome::NotJpeg, QStringLiteral("l'image n'est pas une photo JPEG (%1)").arg(info.mime)};
        const QUrl thumb = Wikimedia::webUrl(info.thumbUrl.toString(), m_settings.commonsApi);
        if (thumb.isEmpty())
            return {Outcome::Failed,
                    QStringLiteral("adresse de l'image inutilisable : %1").arg(info.thumbUrl.toString())};

        PhotoFiles photo;
        try {
            photo = photoFiles(m_client.download(Commons, thumb));
        } catch (const RequestFailed &e) {
            if (e.kind() != RequestFailed::Refused && e.kind() != RequestFailed::Broken)
                throw;
            return {Outcome::Failed, QStringLiteral("téléchargement échoué : %1").arg(e.message())};
        } catch (const Error &e) {
            return {Outcome::Failed, QStringLiteral("téléchargement échoué : %1").arg(e.message())};
        }

        PhotoCredit credit;
        credit.name = castle.Name;
        credit.wikidataId = item.id;
        credit.filePage = Wikimedia::webUrl(info.filePage.toString(), m_settings.commonsApi).toString();
        credit.author = htmlToPlainText(info.artist);
        credit.licence = licence;
        credit.licenceUrl = Wikimedia::webUrl(info.licenceUrl, m_settings.commonsApi).toString();
        write(castle.Name, photo, credit);
        return {Outcome::Fetched, {}};
    } catch (const RequestFailed &) {
        throw;
    } catch (const Stop &) {
        throw;
    } catch (const Error &e) {
        // An answer the command cannot read: this castle only.
        return {Outcome::Failed, e.message()};
    }
}

QJsonObject Fetcher::api(const QString &service, const QUrl &endpoint, const QUrlQuery &query)
{
    try {
        return m_client.call(service, endpoint, query);
    } catch (const RequestFailed &e) {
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
        QSaveFile copy(m_catalogue);
        if (!bundled.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) ||
            copy.write(bundled.readAll()) < 0 || !copy.commit())
            throw Stop(fileErrorMessage(QStringLiteral("Impossible de copier le catalogue dans"), m_catalogue,
                                        copy.errorString()));
        m_wrote = true;
        m_console.line(
            QStringLiteral("Catalogue des châteaux copié dans « %1 ».").arg(QDir::toNativeSeparators(m_catalogue)));
    }
    m_prepared = true;
}

void Fetcher::write(const QByteArray &name, const PhotoFiles &photo, const PhotoCredit &credit)
{
    prepareFolder();
    const QString path = photoPath(m_folder, name);
    const QString what = QStringLiteral("Impossible d'écrire la photo");
    if (!QDir().mkpath(QFileInfo(path).path()))
        throw Stop(fileErrorMessage(what, path, QStringLiteral("dossier impossible à créer")));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo.photo) != photo.photo.size())
        throw Stop(fileErrorMessage(what, path, file.errorString()));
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
    if (!file.commit()) {
        const QString reason = file.errorString();
        try {
            writeCreditsFile(creditsFile, m_credits);
        } catch (const Error &) {
            // The photo's failure is the one to report.
        }
        throw Stop(fileErrorMessage(what, path, reason));
    }
    m_credits = credits;
    m_wrote = true;

    // The double-size file follows its photo, which the quiz needs first; one left from another
    // photo would show another picture.
    const QString doubled = doubleSizePath(path);
    if (photo.doubled.isEmpty()) {
        if (QFileInfo(doubled).isSymLink() || QFileInfo::exists(doubled)) {
            try {
                removeFile(doubled);
            } catch (const Error &e) {
                throw Stop(e.message());
            }
        }
        return;
    }
    QSaveFile doubledFile(doubled);
    if (!doubledFile.open(QIODevice::WriteOnly) || doubledFile.write(photo.doubled) != photo.doubled.size() ||
        !doubledFile.commit())
        throw Stop(fileErrorMessage(what, doubled, doubledFile.errorString()));
}

int Fetcher::stop(const QString &why, qsizetype notReached) const
{
    if (!m_wrote && m_fetched == 0 && m_missing.isEmpty()) {
        // Offline, or a wrong address: nothing was written, nothing to sum up.
        m_console.error(why + QStringLiteral(" : rien n'a été écrit."));
        return ExitCode::Failure;
    }
    m_console.error(why + u'.');
    summary(notReached);
    return ExitCode::Failure;
}

void Fetcher::summary(qsizetype notReached) const
{
    QStringList lines;
    lines << QStringLiteral("Photos téléchargées : %1").arg(m_fetched) << QStringLiteral("Déjà là : %1").arg(m_present)
          << QStringLiteral("Introuvables : %1").arg(m_missing.size());
    for (const Missing &missing : m_missing)
        lines << QStringLiteral("  %1 : %2").arg(QString::fromUtf8(missing.name), missing.result.reason);
    if (notReached > 0)
        lines << QStringLiteral("Pas encore cherchés : %1 (relancez la commande pour continuer)").arg(notReached);
    m_console.line(lines.join(u'\n'));
}

} // namespace

int fetchPhotos(const FetchSettings &settings, Console &console)
{
    Fetcher fetcher(settings, console);
    return fetcher.run();
}

int runFetch(const QStringList &arguments, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cherche sur Wikidata et Wikimedia Commons une photo sous licence libre pour chaque château "
                       "du catalogue qui n'en a pas encore, l'enregistre dans pics/ et note ses crédits dans "
                       "pics/credits.tsv."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Remplace aussi les photos déjà là."));
    const QCommandLineOption wikidata(
        QStringLiteral("wikidata-api"),
        QStringLiteral("Adresse de l'api.php de Wikidata (par défaut %1).").arg(QLatin1String(Wikimedia::WikidataApi)),
        QStringLiteral("URL"));
    const QCommandLineOption commons(QStringLiteral("commons-api"),
                                     QStringLiteral("Adresse de l'api.php de Wikimedia Commons (par défaut %1).")
                                         .arg(QLatin1String(Wikimedia::CommonsApi)),
                                     QStringLiteral("URL"));
    parser.addOptions({force, wikidata, commons});
    parser.addPositionalArgument(QStringLiteral("dossier"),
                                 QStringLiteral("Dossier du quiz, qui reçoit castles.txt et pics/ (par défaut le "
                                                "dossier courant)."),
                                 QStringLiteral("[dossier]"));
    if (const int code = parseSubcommand(parser, arguments, console); code >= 0)
        return code;
    const QStringList operands = parser.positionalArguments();
    if (operands.size() > 1) {
        console.error(QStringLiteral("tourelix-photos fetch : un seul dossier à la fois."));
        return ExitCode::Usage;
    }

    FetchSettings settings;
    settings.folder = operands.value(0, QStringLiteral("."));
    settings.force = parser.isSet(force);
    const auto endpoint = [&](const QCommandLineOption &option, QUrl &url) {
        if (!parser.isSet(option))
            return true;
        const QString text = parser.value(option);
        url = QUrl(text, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty())
            return true;
        console.error(QStringLiteral("tourelix-photos fetch : « %1 » n'est pas une adresse http ou https.").arg(text));
        return false;
    };
    if (!endpoint(wikidata, settings.wikidataApi) || !endpoint(commons, settings.commonsApi))
        return ExitCode::Usage;
    return fetchPhotos(settings, console);
}
