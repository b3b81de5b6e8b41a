#include "subcommands.h"

#include "interrupt.h"
#include "options.h"
#include "photos/console.h"
#include "photos/exitcode.h"
#include "photos/fetch.h"
#include "photos/wikimedia.h"

#include <QCommandLineParser>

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
        url = Wikimedia::serviceAddress(text);
        if (url.isValid())
            return true;
        console.error(QStringLiteral("tourelix-photos fetch : ") + Wikimedia::serviceAddressError(text));
        return false;
    };
    if (!endpoint(wikidata, settings.wikidataApi) || !endpoint(commons, settings.commonsApi))
        return ExitCode::Usage;
    const InterruptWatcher watcher; // Ctrl+C stops between two steps
    return fetchPhotos(settings, console);
}
