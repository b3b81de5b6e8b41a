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
    if (const QString refused = services.read(parser, settings.services); !refused.isEmpty()) {
        console.error(QStringLiteral("tourelix-photos fetch : ") + refused);
        return ExitCode::Usage;
    }
    Reporting reporting(parser, arguments, console);
    const InterruptWatcher watcher; // Ctrl+C stops between two steps
    return reporting.end(fetchPhotos(settings, reporting.console()));
}
