#include "subcommands.h"

#include "jsonconsole.h"
#include "options.h"
#include "photos/console.h"
#include "photos/exitcode.h"
#include "photos/folderstate.h"
#include "photos/jsonreport.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// One line a castle, its fields between tabs, as the window's table shows them.
void listAsText(const FolderState &state, Console &console)
{
    console.line(folderSummary(state));
    for (const CastlePhoto &castle : state.castles)
        console.line(QStringList{QString::fromUtf8(castle.name), castle.regions, originText(castle.origin),
                                 castle.author, castle.licence, cardText(castle)}
                         .join(u'\t'));
}

} // namespace

int runList(const QStringList &arguments, Console &console)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Liste les châteaux du catalogue du dossier, un par ligne, après un bilan : le nom, les listes "
                       "où il est demandé, d'où vient sa photo (réelle et créditée, de démonstration, à vous, "
                       "aucune), son auteur et sa licence, et ce que dit sa fiche. Seuls le catalogue, les crédits, "
                       "les fiches et le début de chaque photo sont lus.\nCode de sortie 0, ou 1 quand le catalogue "
                       "ne peut être lu."));
    parser.addPositionalArgument(QStringLiteral("DOSSIER"),
                                 QStringLiteral("le dossier du quiz, qui tient castles.txt et pics/ (par défaut, le "
                                                "dossier courant)"),
                                 QStringLiteral("[DOSSIER]"));
    QString folder;
    if (const int code = parseFolderSubcommand(parser, arguments, console, folder); code >= 0)
        return code;
    Reporting reporting(parser, arguments, console);
    if (!QFileInfo(folder).isDir()) {
        reporting.console().error(
            QStringLiteral("%1 : le dossier %2 n'existe pas.").arg(arguments.value(0), quoted(folder)));
        return reporting.end(ExitCode::Failure);
    }
    const FolderState state = readFolderState(folder);
    if (JsonConsole *json = reporting.jsonConsole()) {
        for (const CastlePhoto &castle : state.castles)
            json->write(JsonReport::castle(castle));
        json->summary(JsonReport::folderFacts(state));
    } else if (state.catalogueError.isEmpty()) {
        listAsText(state, console);
    }
    if (!state.catalogueError.isEmpty()) {
        reporting.console().error(state.catalogueError);
        return reporting.end(ExitCode::Failure);
    }
    return reporting.end(ExitCode::Success);
}
