#pragma once

#include "photos/console.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QCommandLineParser;

// The report as JSON lines (photos/jsonreport.h), each written as a line of the console it wraps, for a
// program that reads the command's output: the window's "Photos des châteaux", or a script.
class JsonConsole final : public Console
{
public:
    JsonConsole(Console &out, bool window) : m_out(out), m_window(window) {}

    void line(const QString &text) override;
    void error(const QString &text) override;
    void progress(const ProgressStep &step) override;
    void status(const QString &text) override;
    bool stopRequested() const override { return m_out.stopRequested(); }
    bool inWindow() const override { return m_window; }
    void finding(const QString &section, const Finding &finding) override;
    void summary(const QJsonObject &facts) override { m_summary = facts; }
    // Writes the last line, with the exit code and the summary the tool gave.
    int end(const QString &command, int exitCode);
    // A line of the report written as it is (one castle of `list`).
    void write(const QByteArray &json);

private:
    Console &m_out;
    bool m_window;
    QJsonObject m_summary;
};

// What a subcommand reports through: the console it was given, or with --json that console's lines as JSON
// objects (--window words them for the window's buttons).
class Reporting
{
public:
    Reporting(const QCommandLineParser &parser, const QStringList &arguments, Console &console);

    Console &console();
    bool json() const { return m_json.has_value(); }
    // The JSON report when there is one.
    JsonConsole *jsonConsole() { return m_json ? &*m_json : nullptr; }
    // The run has ended with `exitCode`: with --json, the last line says so. Returns `exitCode`.
    int end(int exitCode);

private:
    Console &m_console;
    std::optional<JsonConsole> m_json;
    QString m_command;
};
