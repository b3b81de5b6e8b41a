#include "translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace Lcl {

bool installFrenchTranslations(QCoreApplication &app)
{
    // The program speaks French whatever the system's language, so Qt must too.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(&app);
    return QCoreApplication::installTranslator(translator.release());
}

QString frenchHelpText(const QCommandLineParser &parser, const QString &command)
{
    // Qt's usage line names the program by its own argv[0] and speaks French only when its
    // translations are installed: the line is ours, naming the subcommand, with Qt's syntax after it.
    QString text = parser.helpText().trimmed();
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString usage = lineEnd < 0 ? text : text.first(lineEnd);
    const QStringList programArguments = QCoreApplication::arguments();
    const QString program = programArguments.isEmpty() ? QString() : programArguments.constFirst();
    const qsizetype at = program.isEmpty() ? -1 : usage.indexOf(program);
    const QString syntax = at >= 0 ? usage.mid(at + program.size()) : QString();
    text.replace(0, usage.size(), QStringLiteral("Utilisation : ") + command + syntax);
    return text;
}

} // namespace Lcl
