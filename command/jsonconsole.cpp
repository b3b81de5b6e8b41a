#include "jsonconsole.h"

#include "photos/jsonreport.h"

#include <QCommandLineParser>

void JsonConsole::write(const QByteArray &json)
{
    m_out.line(QString::fromUtf8(json));
}

void JsonConsole::line(const QString &text)
{
    write(JsonReport::line(text));
}

void JsonConsole::error(const QString &text)
{
    write(JsonReport::error(text));
}

void JsonConsole::progress(const ProgressStep &step)
{
    write(JsonReport::step(step));
}

void JsonConsole::status(const QString &text)
{
    write(JsonReport::status(text));
}

void JsonConsole::finding(const QString &section, const Finding &finding)
{
    write(JsonReport::finding(section, finding));
}

int JsonConsole::end(const QString &command, int exitCode)
{
    write(JsonReport::end(command, exitCode, m_summary));
    return exitCode;
}

Reporting::Reporting(const QCommandLineParser &parser, const QStringList &arguments, Console &console)
    : m_console(console), m_command(arguments.value(0).section(u' ', -1))
{
    if (parser.isSet(QStringLiteral("json")))
        m_json.emplace(console, parser.isSet(QStringLiteral("window")));
}

Console &Reporting::console()
{
    return m_json ? static_cast<Console &>(*m_json) : m_console;
}

int Reporting::end(int exitCode)
{
    return m_json ? m_json->end(m_command, exitCode) : exitCode;
}
