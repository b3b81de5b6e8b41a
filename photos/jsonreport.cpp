#include "jsonreport.h"

#include "check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <array>
#include <utility>

namespace {

QByteArray written(QJsonObject object, const QString &event)
{
    object.insert(QStringLiteral("event"), event);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray text(const QString &event, const QString &text)
{
    return written({{QStringLiteral("text"), text}}, event);
}

constexpr std::array<std::pair<PhotoOrigin, const char *>, 4> OriginNames{{
    {PhotoOrigin::Credited, "credited"},
    {PhotoOrigin::Demo, "demo"},
    {PhotoOrigin::Own, "own"},
    {PhotoOrigin::Missing, "missing"},
}};

constexpr std::array<std::pair<Severity, const char *>, 3> SeverityNames{{
    {Severity::Note, "note"},
    {Severity::Warning, "warning"},
    {Severity::Error, "error"},
}};

QString cardName(const CastlePhoto &castle)
{
    if (castle.placed)
        return QStringLiteral("placed");
    return castle.hasCard ? QStringLiteral("unplaced") : QStringLiteral("none");
}

QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list.append(item.toString());
    return list;
}

} // namespace

namespace JsonReport {

QByteArray line(const QString &text)
{
    return ::text(QStringLiteral("line"), text);
}

QByteArray error(const QString &text)
{
    return ::text(QStringLiteral("error"), text);
}

QByteArray status(const QString &text)
{
    return ::text(QStringLiteral("status"), text);
}

QByteArray step(const ProgressStep &step)
{
    QJsonObject object{{QStringLiteral("number"), step.number},
                       {QStringLiteral("total"), step.total},
                       {QStringLiteral("castle"), step.current}};
    if (step.msLeft >= 0)
        object.insert(QStringLiteral("msLeft"), step.msLeft);
    return written(object, QStringLiteral("step"));
}

QByteArray finding(const QString &section, const Finding &finding)
{
    QString severity;
    for (const auto &[value, name] : SeverityNames)
        if (value == finding.severity)
            severity = QString::fromLatin1(name);
    return written({{QStringLiteral("section"), section},
                    {QStringLiteral("severity"), severity},
                    {QStringLiteral("text"), finding.text},
                    {QStringLiteral("fixes"), QJsonArray::fromStringList(finding.fixes)},
                    {QStringLiteral("count"), finding.count},
                    {QStringLiteral("names"), QJsonArray::fromStringList(finding.names)}},
                   QStringLiteral("finding"));
}

QByteArray castle(const CastlePhoto &castle)
{
    QString origin;
    for (const auto &[value, name] : OriginNames)
        if (value == castle.origin)
            origin = QString::fromLatin1(name);
    return written({{QStringLiteral("castle"), QString::fromUtf8(castle.name)},
                    {QStringLiteral("regions"), castle.regions},
                    {QStringLiteral("photo"), origin},
                    {QStringLiteral("author"), castle.author},
                    {QStringLiteral("licence"), castle.licence},
                    {QStringLiteral("card"), cardName(castle)}},
                   QStringLiteral("castle"));
}

QByteArray end(const QString &command, int exitCode, const QJsonObject &summary)
{
    return written({{QStringLiteral("command"), command},
                    {QStringLiteral("exitCode"), exitCode},
                    {QStringLiteral("summary"), summary}},
                   QStringLiteral("end"));
}

QJsonObject folderFacts(const FolderState &state)
{
    QJsonObject facts{{QStringLiteral("folder"), state.folder},
                      {QStringLiteral("castles"), state.castles.size()},
                      {QStringLiteral("writable"), state.writable},
                      {QStringLiteral("creditProblems"), QJsonArray::fromStringList(state.creditProblems)},
                      {QStringLiteral("cardProblems"), QJsonArray::fromStringList(state.cardProblems)}};
    for (const auto &[value, name] : OriginNames)
        facts.insert(QString::fromLatin1(name), state.count(value));
    if (!state.catalogueError.isEmpty())
        facts.insert(QStringLiteral("catalogueError"), state.catalogueError);
    return facts;
}

std::optional<QJsonObject> read(const QByteArray &line, QString *why)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) {
        *why = error.errorString();
        return std::nullopt;
    }
    if (!document.isObject() || !document.object().value(QStringLiteral("event")).isString()) {
        *why = QStringLiteral("pas d'objet JSON avec son « event »");
        return std::nullopt;
    }
    return document.object();
}

ProgressStep stepOf(const QJsonObject &event)
{
    ProgressStep step;
    step.number = event.value(QStringLiteral("number")).toInteger();
    step.total = event.value(QStringLiteral("total")).toInteger();
    step.current = event.value(QStringLiteral("castle")).toString();
    step.msLeft = event.value(QStringLiteral("msLeft")).toInteger(-1);
    return step;
}

CastlePhoto castleOf(const QJsonObject &event)
{
    CastlePhoto castle;
    castle.name = event.value(QStringLiteral("castle")).toString().toUtf8();
    castle.regions = event.value(QStringLiteral("regions")).toString();
    const QString origin = event.value(QStringLiteral("photo")).toString();
    for (const auto &[value, name] : OriginNames)
        if (origin == QLatin1String(name))
            castle.origin = value;
    castle.author = event.value(QStringLiteral("author")).toString();
    castle.licence = event.value(QStringLiteral("licence")).toString();
    const QString card = event.value(QStringLiteral("card")).toString();
    castle.hasCard = card == u"placed" || card == u"unplaced";
    castle.placed = card == u"placed";
    return castle;
}

void readFolderFacts(const QJsonObject &summary, FolderState &state)
{
    state.folder = summary.value(QStringLiteral("folder")).toString();
    state.catalogueError = summary.value(QStringLiteral("catalogueError")).toString();
    state.creditProblems = strings(summary.value(QStringLiteral("creditProblems")));
    state.cardProblems = strings(summary.value(QStringLiteral("cardProblems")));
    state.writable = summary.value(QStringLiteral("writable")).toBool(true);
}

} // namespace JsonReport
