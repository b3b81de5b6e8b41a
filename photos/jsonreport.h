#pragma once

#include "photos/console.h"
#include "photos/folderstate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct Finding;

// The lines of `tourelix-photos … --json`, written by the command and read by the window: one JSON object a
// line, its kind in "event" ("line", "error", "status", "step", "finding", "castle", "end"). The manual page
// tells them to scripts; what a writer writes here, the reader below reads back.
namespace JsonReport {

QByteArray line(const QString &text);
QByteArray error(const QString &text);
QByteArray status(const QString &text);
QByteArray step(const ProgressStep &step);
QByteArray finding(const QString &section, const Finding &finding);
QByteArray castle(const CastlePhoto &castle);
// The last line: the subcommand, its exit code and the facts of its summary.
QByteArray end(const QString &command, int exitCode, const QJsonObject &summary);

// The summary of `list`: the counts and what the folder tells beside its castles.
QJsonObject folderFacts(const FolderState &state);

// One line read back; nothing (and `why`) when it is no JSON object with an event.
std::optional<QJsonObject> read(const QByteArray &line, QString *why);
ProgressStep stepOf(const QJsonObject &event);
CastlePhoto castleOf(const QJsonObject &event);
// Puts what a `list` summary tells beside the castles into `state`.
void readFolderFacts(const QJsonObject &summary, FolderState &state);

} // namespace JsonReport
