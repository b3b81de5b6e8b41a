#include "startfolder.h"

#include "lcl/error.h"
#include "lcl/translations.h"
#include "playerfolder.h"
#include "wikimedia/serviceoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

StartOutcome prepareStart(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quiz de photos des châteaux et forteresses du Luxembourg, de "
                                                    "Belgique, des Pays-Bas et de France."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version."));
    const QCommandLineOption player(QStringLiteral("player-folder"),
                                    QStringLiteral("Joue le dossier du joueur (%1), fait au premier usage avec le "
                                                   "catalogue et les photos de démonstration.")
                                        .arg(QDir::toNativeSeparators(playerFolderPath())));
    const ServiceOptions services;
    parser.addOptions({help, version, player});
    services.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("dossier"),
                                 QStringLiteral("Le dossier du quiz à jouer (le dossier courant sinon)."),
                                 QStringLiteral("[dossier]"));
    const QString command = QStringLiteral("tourelix");

    StartOutcome outcome;
    const auto usageError = [&](const QString &message) {
        outcome.exitCode = 2;
        outcome.error = command + QStringLiteral(" : ") + message + QStringLiteral("\n\n") +
                        Lcl::frenchHelpText(parser, command) + u'\n';
        return outcome;
    };
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        outcome.exitCode = 0;
        outcome.output = Lcl::frenchHelpText(parser, command) + u'\n';
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.exitCode = 0;
        outcome.output = command + u' ' + QCoreApplication::applicationVersion() + u'\n';
        return outcome;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1 || (parser.isSet(player) && !folders.isEmpty()))
        return usageError(QStringLiteral("un seul dossier à jouer, s'il vous plaît."));

    if (const QString refused = services.read(parser, outcome.services); !refused.isEmpty())
        return usageError(refused);

    QString folder;
    if (parser.isSet(player)) {
        folder = playerFolderPath();
        try {
            makePlayerFolder(folder, bundledDataFolder(programFolder));
        } catch (const Error &e) {
            outcome.exitCode = 1;
            outcome.error = command + QStringLiteral(" : ") + e.message() + u'\n';
            return outcome;
        }
    } else if (!folders.isEmpty()) {
        folder = folders.constFirst();
    }
    if (!folder.isEmpty() && !QDir::setCurrent(folder)) {
        const QFileInfo info(folder);
        const QString reason = !info.exists()  ? QStringLiteral("il n'existe pas.")
                               : !info.isDir() ? QStringLiteral("ce n'est pas un dossier.")
                                               : QStringLiteral("il ne peut pas être ouvert (droits d'accès).");
        outcome.exitCode = 1;
        outcome.error = command + QStringLiteral(" : dossier à jouer « %1 » : %2\n").arg(folder, reason);
    }
    return outcome;
}
