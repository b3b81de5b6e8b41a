#include "startfolder.h"

#include "lcl/error.h"
#include "lcl/translations.h"
#include "playerfolder.h"
#include "wikimedia/serviceoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's own options: QApplication takes them off the command line when the window is made, and the
// desktop passes some (-session when it restores a session). They are Qt's to document; `value` when
// the next argument (or "=value") is theirs.
struct QtOption
{
    const char *name;
    bool value;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"reverse", false},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"widgetcount", false},
    {"testability", false},
    {"qmljsdebugger", true},
    // X11's
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
    // Obsolete, still taken by Qt, or still passed by launchers written for Qt 4
    {"qdevel", false},
    {"qdebug", false},
    {"graphicssystem", true},
};

bool isEscapedByte(const QString &text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    // The low half of a character beyond the first 65536 is no escape.
    return unit >= 0xDC80 && unit <= 0xDCFF && (at == 0 || !text[at - 1].isHighSurrogate());
}

// An argument as text, as the file system decodes names (UTF-8), except that each byte that is no part
// of a valid sequence becomes a lone surrogate U+DC80–U+DCFF instead of U+FFFD, so that the folder
// named can be found by its very bytes (`argumentBytes`).
QString argumentText(const QByteArray &bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto lead = static_cast<uchar>(bytes[at]);
        const qsizetype length = lead < 0x80                    ? 1
                                 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
        if (length > 0 && at + length <= bytes.size()) {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString character = decoder.decode(QByteArrayView(bytes).sliced(at, length));
            if (!decoder.hasError()) {
                text += character;
                at += length;
                continue;
            }
        }
        text += QChar(char16_t(0xDC00 + lead));
        ++at;
    }
    return text;
}

QByteArray argumentBytes(const QString &text)
{
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isEscapedByte(text, at))
            continue;
        bytes += QFile::encodeName(text.sliced(start, at - start));
        bytes += static_cast<char>(text[at].unicode() - 0xDC00);
        start = at + 1;
    }
    return bytes + QFile::encodeName(text.sliced(start));
}

// What the user reads of an argument: U+FFFD for each byte that is not UTF-8.
QString shown(const QString &text)
{
    return QFile::decodeName(argumentBytes(text));
}

} // namespace

StartOutcome prepareStart(const QByteArrayList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    // "-session" is Qt's option, not the letters s, e, s…; "-h" and "-v" stay ours.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    for (const QtOption &qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.value)
            option.setValueName(QStringLiteral("valeur"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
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
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts.append(argumentText(argument));
    if (!parser.parse(texts))
        return usageError(shown(parser.errorText()));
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

    for (const auto &[name, value] : {std::pair{"platform", &outcome.platform}, std::pair{"display", &outcome.display}})
        *value = shown(parser.value(QString::fromLatin1(name)));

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
    if (folder.isEmpty())
        return outcome;
    // By its bytes: a name that is not UTF-8 has no text that Qt would turn back into it.
    const QByteArray path = argumentBytes(folder);
    if (::chdir(path.constData()) == 0)
        return outcome;
    struct stat info = {};
    const QString reason = ::stat(path.constData(), &info) != 0 ? QStringLiteral("il n'existe pas.")
                           : !S_ISDIR(info.st_mode)             ? QStringLiteral("ce n'est pas un dossier.")
                                                    : QStringLiteral("il ne peut pas être ouvert (droits d'accès).");
    outcome.exitCode = 1;
    outcome.error = command + QStringLiteral(" : dossier à jouer « %1 » : %2\n").arg(shown(folder), reason);
    return outcome;
}
