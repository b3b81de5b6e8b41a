#include "command.h"

#include "subcommands.h"
#include "terminalconsole.h"

#include <QCoreApplication>
#include <QList>

namespace {

const QList<Subcommand> &subcommands()
{
    // Each subcommand adds its line here, in the order the help lists them.
    static const QList<Subcommand> list{
        {"check", "Vérifie un dossier du quiz : catalogue et photos, avec les corrections.", runCheck},
        {"fetch", "Télécharge des photos libres de Wikimedia Commons, avec leurs crédits.", runFetch},
        {"import", "Fait pics/ à partir de vos photos, quels que soient leurs noms.", runImport},
        {"list", "Liste les châteaux du dossier : leur photo, ses crédits, leur fiche.", runList},
    };
    return list;
}

QString commandHelp()
{
    QString text = QStringLiteral("Utilisation : tourelix-photos <commande> [options] [arguments]\n"
                                  "Prépare le dossier de photos du quiz Tourelix.\n\n"
                                  "Commandes :\n");
    for (const Subcommand &command : subcommands())
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(10), QString::fromUtf8(command.summary));
    text += QStringLiteral("\nOptions :\n"
                           "  -h, --help     Affiche cette aide.\n"
                           "  -v, --version  Affiche la version.\n\n"
                           "« tourelix-photos <commande> --help » décrit chaque commande.");
    return text;
}

} // namespace

int runPhotosCommand(const QStringList &arguments, Console &console)
{
    const QString first = arguments.value(1);
    if (first.isEmpty()) {
        console.error(commandHelp());
        return ExitCode::Usage;
    }
    if (first == u"-h" || first == u"--help" || first == u"help") {
        console.line(commandHelp());
        return ExitCode::Success;
    }
    if (first == u"-v" || first == u"--version") {
        console.line(QStringLiteral("tourelix-photos ") + QCoreApplication::applicationVersion());
        return ExitCode::Success;
    }
    for (const Subcommand &command : subcommands()) {
        if (first == QLatin1String(command.name)) {
            QStringList rest = arguments;
            rest[0] = QStringLiteral("tourelix-photos ") + first;
            rest.removeAt(1);
            return command.run(rest, console);
        }
    }
    console.error(QStringLiteral("tourelix-photos : commande inconnue « %1 ».\n\n").arg(first) + commandHelp());
    return ExitCode::Usage;
}
