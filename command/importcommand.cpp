#include "subcommands.h"

#include "interrupt.h"
#include "jsonconsole.h"
#include "options.h"
#include "photos/console.h"
#include "photos/exitcode.h"
#include "photos/importer.h"
#include "picture/fit.h"

#include <QCommandLineParser>

int runImport(const QStringList &arguments, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fait le dossier pics/ du quiz à partir de vos photos, quels que soient leurs noms : chaque "
                       "photo va au château dont elle porte le nom (sans tenir compte des majuscules, des accents, "
                       "de la ponctuation, des espaces ni de l'extension), tournée à l'endroit et réduite au cadre "
                       "de %1 × %2, en JPEG ; quand elle est assez grande, aussi au cadre de %3 × %4 pour les écrans "
                       "à haute densité (NOM@2x.jpg).\nUne photo ambiguë ou sans château est signalée, jamais "
                       "devinée.")
            .arg(PhotoFrame.width())
            .arg(PhotoFrame.height())
            .arg(DoublePhotoFrame.width())
            .arg(DoublePhotoFrame.height()));
    parser.addPositionalArgument(QStringLiteral("SOURCE"),
                                 QStringLiteral("le dossier de vos photos (ses sous-dossiers aussi), ou une photo"));
    parser.addPositionalArgument(QStringLiteral("DOSSIER"),
                                 QStringLiteral("le dossier du quiz, qui tient castles.txt (par défaut, le dossier "
                                                "courant)"),
                                 QStringLiteral("[DOSSIER]"));
    const QCommandLineOption force({QStringLiteral("f"), QStringLiteral("force")},
                                   QStringLiteral("Remplace les photos déjà dans pics/."));
    const QCommandLineOption dryRun({QStringLiteral("n"), QStringLiteral("dry-run")},
                                    QStringLiteral("Montre ce qui serait fait, sans rien écrire."));
    parser.addOption(force);
    parser.addOption(dryRun);
    if (const int code = parseSubcommand(parser, arguments, console); code >= 0)
        return code;
    const QString command = arguments.value(0);
    const QStringList operands = parser.positionalArguments();
    if (operands.isEmpty() || operands.size() > 2) {
        console.error(QStringLiteral("%1 : %2.\n« %1 --help » en dit plus.")
                          .arg(command, operands.isEmpty() ? QStringLiteral("dites d'où viennent les photos (SOURCE)")
                                                           : QStringLiteral("trop d'arguments")));
        return ExitCode::Usage;
    }
    ImportSettings settings;
    settings.source = operands[0];
    settings.folder = operands.value(1, QStringLiteral("."));
    settings.force = parser.isSet(force);
    settings.dryRun = parser.isSet(dryRun);
    Reporting reporting(parser, arguments, console);
    const InterruptWatcher watcher; // Ctrl+C stops between two photos, never between a photo and its @2x
    return reporting.end(importPhotos(settings, reporting.console()));
}
