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

const QString Command = QStringLiteral("tourelix");

// The command line's options and its folder argument, with Qt's, hidden, for QApplication to take.
struct StartOptions
{
    StartOptions();

    QCommandLineParser parser;
    const QCommandLineOption help, version, player;
    const ServiceOptions services;
};

StartOptions::StartOptions()
    : help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide.")),
      version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Affiche la version.")),
      player(QStringLiteral("player-folder"), QStringLiteral("Joue le dossier du joueur (%1), fait au premier usage "
                                                             "avec le catalogue et les photos de démonstration.")
                                                  .arg(QDir::toNativeSeparators(playerFolderPath())))
{
    // "-session" is Qt's option, not the letters s, e, s…; "-h" and "-v" stay ours.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Quiz de photos des châteaux et forteresses du Luxembourg, de "
                                                    "Belgique, des Pays-Bas et de France."));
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
}

// What is asked in place of a game: the help or the version; empty when a game is.
QString askedText(const StartOptions &options)
{
    if (options.parser.isSet(options.help))
        return Lcl::frenchHelpText(options.parser, Command) + u'\n';
    if (options.parser.isSet(options.version))
        return Command + u' ' + QCoreApplication::applicationVersion() + u'\n';
    return {};
}

// The folder to play, empty for the current one; the player's own is made first. Throws Error.
QString playedFolder(const StartOptions &options, const QString &programFolder)
{
    if (!options.parser.isSet(options.player))
        return options.parser.positionalArguments().value(0);
    const QString folder = playerFolderPath();
    makePlayerFolder(folder, bundledDataFolder(programFolder));
    return folder;
}

// Makes `folder` the working directory; why it cannot be, otherwise.
QString enterFolder(const QString &folder)
{
    // By its bytes: a name that is not UTF-8 has no text that Qt would turn back into it.
    const QByteArray path = argumentBytes(folder);
    if (::chdir(path.constData()) == 0)
        return {};
    struct stat info = {};
    const QString reason = ::stat(path.constData(), &info) != 0 ? QStringLiteral("il n'existe pas.")
                           : !S_ISDIR(info.st_mode)             ? QStringLiteral("ce n'est pas un dossier.")
                                                    : QStringLiteral("il ne peut pas être ouvert (droits d'accès).");
    return QStringLiteral("dossier à jouer « %1 » : %2").arg(shown(folder), reason);
}

} // namespace

StartOutcome prepareStart(const QByteArrayList &arguments, const QString &programFolder)
{
    StartOptions options;
    QCommandLineParser &parser = options.parser;
    StartOutcome outcome;
    const auto ended = [&](int exitCode, const QString &error) {
        outcome.exitCode = exitCode;
        outcome.error = Command + QStringLiteral(" : ") + error + u'\n';
        return outcome;
    };
    const auto usageError = [&](const QString &message) {
        return ended(2, message + QStringLiteral("\n\n") + Lcl::frenchHelpText(parser, Command));
    };
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts.append(argumentText(argument));
    if (!parser.parse(texts))
        return usageError(shown(parser.errorText()));
    if (const QString text = askedText(options); !text.isEmpty()) {
        outcome.exitCode = 0;
        outcome.output = text;
        return outcome;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1 || (parser.isSet(options.player) && !folders.isEmpty()))
        return usageError(QStringLiteral("un seul dossier à jouer, s'il vous plaît."));
    if (const QString refused = options.services.read(parser, outcome.services); !refused.isEmpty())
        return usageError(refused);
    for (const auto &[name, value] : {std::pair{"platform", &outcome.platform}, std::pair{"display", &outcome.display}})
        *value = shown(parser.value(QString::fromLatin1(name)));

    QString folder;
    try {
        folder = playedFolder(options, programFolder);
    } catch (const Error &e) {
        return ended(1, e.message());
    }
    if (folder.isEmpty())
        return outcome;
    if (const QString refused = enterFolder(folder); !refused.isEmpty())
        return ended(1, refused);
    return outcome;
}
