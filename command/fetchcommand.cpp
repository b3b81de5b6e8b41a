#include "subcommands.h"

#include "interrupt.h"
#include "jsonconsole.h"
#include "options.h"
#include "photos/console.h"
#include "photos/exitcode.h"
#include "photos/fetch.h"
#include "wikimedia/serviceoptions.h"

#include <QCommandLineParser>

int runFetch(const QStringList &arguments, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cherche sur Wikidata et Wikimedia Commons une photo sous licence libre pour chaque château "
                       "du catalogue qui n'en a pas encore, l'enregistre dans pics/ et note ses crédits dans "
                       "pics/credits.tsv. Chaque château trouvé sur Wikidata, photo ou non, reçoit aussi sa fiche "
                       "dans pics/fiches.tsv : sa position, sa description et l'introduction de son article de "
                       "Wikipédia."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Remplace aussi les photos déjà là."));
    const ServiceOptions services;
    parser.addOption(force);
    services.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("dossier"),
                                 QStringLiteral("Dossier du quiz, qui reçoit castles.txt et pics/ (par défaut le "
                                                "dossier courant)."),
                                 QStringLiteral("[dossier]"));
    FetchSettings settings;
    if (const int code = parseFolderSubcommand(parser, arguments, console, settings.folder); code >= 0)
        return code;

    settings.force = parser.isSet(force);
    if (const QString refused = services.read(parser, settings.services); !refused.isEmpty()) {
        console.error(QStringLiteral("tourelix-photos fetch : ") + refused);
        return ExitCode::Usage;
    }
    Reporting reporting(parser, arguments, console);
    const InterruptWatcher watcher; // Ctrl+C stops between two steps
    return reporting.end(fetchPhotos(settings, reporting.console()));
}
