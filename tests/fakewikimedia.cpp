#include "fakewikimedia.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Commons' thumbnail of an original in a frame: never scaled up, a small original is its own.
QSize thumbnailSize(QSize original, QSize frame)
{
    if (original.width() <= frame.width() && original.height() <= frame.height())
        return original;
    return original.scaled(frame, Qt::KeepAspectRatio);
}

// The width Commons renders a thumbnail of `original` at for a request of `frame`: the next standard
// step at or above the width that fits the frame; 0 when the original is no wider than that step and
// is given itself.
int thumbnailStep(QSize original, QSize frame)
{
    static constexpr int steps[] = {20, 40, 60, 120, 250, 330, 500, 960, 1280, 1920, 3840};
    const int wanted = thumbnailSize(original, frame).width();
    for (const int step : steps)
        if (step >= wanted)
            return original.width() <= step ? 0 : step;
    return 0;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject apiError(const QString &code, const QString &info)
{
    return {{"error", QJsonObject{{"code", code}, {"info", info}, {"*", "See https://www.mediawiki.org/w/api.php"}}}};
}

QJsonObject statement(const QString &property, const QJsonObject &datavalue, const QString &datatype)
{
    return {
        {"mainsnak",
         QJsonObject{{"snaktype", "value"}, {"property", property}, {"datavalue", datavalue}, {"datatype", datatype}}},
        {"type", "statement"},
        {"rank", "normal"}};
}

QString titleKey(QString title)
{
    // The API takes underscores and spaces alike in titles.
    title.replace(u'_', u' ');
    return title.startsWith(u"File:") ? title.mid(5) : title;
}

} // namespace

FakeWikimedia::FakeWikimedia()
{
    m_clock.start();
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the fake Wikimedia server cannot listen: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QUrl FakeWikimedia::wikidataApi() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/wikidata/w/api.php").arg(port()));
}

QUrl FakeWikimedia::commonsApi() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/commons/w/api.php").arg(port()));
}

void FakeWikimedia::addFault(const QString &kind, Fault fault, int count, const QString &key)
{
    m_rules.append({kind, key, fault, count});
}

QList<FakeWikimedia::Request> FakeWikimedia::requestsOf(const QString &kind) const
{
    QList<Request> result;
    for (const Request &request : requests)
        if (request.kind == kind)
            result.append(request);
    return result;
}

QByteArray FakeWikimedia::jpeg(QSize size, Qt::GlobalColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg");
    return buffer.data();
}

void FakeWikimedia::readRequest(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.clear();
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));

    Request request;
    request.path = target.path();
    request.query = QUrlQuery(target);
    request.atMs = m_clock.elapsed();
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            request.userAgent = line.mid(colon + 1).trimmed();
    }
    const QString action = request.query.queryItemValue(QStringLiteral("action"));
    if (request.path.startsWith(u"/thumb/")) {
        request.kind = QStringLiteral("thumb");
        request.key = QUrl::fromPercentEncoding(request.path.mid(7).toUtf8());
    } else if (action == u"wbsearchentities" || action == u"wbgetentities") {
        request.kind = action;
        request.key = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    } else if (action == u"query") {
        request.kind = QStringLiteral("imageinfo");
        request.key = titleKey(request.query.queryItemValue(QStringLiteral("titles"), QUrl::FullyDecoded));
    } else {
        request.kind = QStringLiteral("other");
    }
    requests.append(request);
    maxInFlight = std::max(maxInFlight, ++m_inFlight);
    if (onRequest)
        onRequest(request);

    const Answer reply = answer(request);
    if (reply.stall)
        return; // the client gives up, or the test ends
    QTimer::singleShot(answerDelayMs, socket, [this, socket, reply] {
        --m_inFlight;
        send(socket, reply);
    });
}

FakeWikimedia::Answer FakeWikimedia::answer(const Request &request)
{
    for (Rule &rule : m_rules) {
        if (rule.left > 0 && rule.kind == request.kind && (rule.key.isEmpty() || rule.key == request.key)) {
            --rule.left;
            return faultAnswer(rule.fault, request);
        }
    }
    return normalAnswer(request);
}

FakeWikimedia::Answer FakeWikimedia::normalAnswer(const Request &request) const
{
    if (request.path == u"/wikidata/w/api.php")
        return wikidata(request);
    if (request.path == u"/commons/w/api.php")
        return commons(request);
    if (request.kind == u"thumb")
        return thumb(request);
    Answer missing;
    missing.status = 404;
    missing.contentType = "text/html";
    missing.body = "<h1>Not Found</h1>";
    return missing;
}

FakeWikimedia::Answer FakeWikimedia::faultAnswer(Fault fault, const Request &request) const
{
    Answer reply;
    switch (fault) {
    case Fault::TooManyRequests:
        reply.status = 429;
        reply.contentType = "text/html";
        reply.body = "<h1>Too many requests</h1>";
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        break;
    case Fault::Unavailable:
        reply.status = 503;
        reply.contentType = "text/html";
        reply.body = "<h1>Service Temporarily Unavailable</h1>";
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        break;
    case Fault::Maxlag:
        reply.body =
            json(apiError(QStringLiteral("maxlag"), QStringLiteral("Waiting for 10.64.16.8: 6 seconds lagged.")));
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        reply.headers.append(qMakePair(QByteArray("X-Database-Lag"), QByteArray("6")));
        reply.headers.append(qMakePair(QByteArray("MediaWiki-API-Error"), QByteArray("maxlag")));
        break;
    case Fault::CutShort:
        reply = normalAnswer(request);
        reply.cutShort = true;
        break;
    case Fault::MalformedJson:
        reply.body = "{\"entities\": {\"Q1\": {\"id\": \"Q1\", \"claims\": ";
        break;
    case Fault::Stall:
        reply.stall = true;
        break;
    }
    return reply;
}

FakeWikimedia::Answer FakeWikimedia::wikidata(const Request &request) const
{
    Answer reply;
    const QString action = request.query.queryItemValue(QStringLiteral("action"));
    if (action == u"wbsearchentities") {
        const QString term = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
        const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
        QJsonArray hits;
        for (const QString &id : m_searches.value(term)) {
            if (hits.size() >= (limit > 0 ? limit : 7))
                break;
            const QString label = m_items.value(id).frenchLabel;
            hits.append(QJsonObject{{"id", id},
                                    {"title", id},
                                    {"pageid", 1000 + hits.size()},
                                    {"repository", "wikidata"},
                                    {"url", "//www.wikidata.test/wiki/" + id},
                                    {"concepturi", "http://www.wikidata.test/entity/" + id},
                                    {"label", label},
                                    {"match", QJsonObject{{"type", "label"}, {"language", "fr"}, {"text", label}}}});
        }
        reply.body = json({{"searchinfo", QJsonObject{{"search", term}}}, {"search", hits}, {"success", 1}});
        return reply;
    }
    if (action == u"wbgetentities") {
        QJsonObject entities;
        for (const QString &id : request.query.queryItemValue(QStringLiteral("ids")).split(u'|')) {
            if (!m_items.contains(id)) {
                entities.insert(id, QJsonObject{{"id", id}, {"missing", ""}});
                continue;
            }
            const Item &item = m_items[id];
            QJsonObject claims;
            QJsonArray countries;
            for (const QString &country : item.countries)
                countries.append(statement(
                    "P17",
                    {{"value",
                      QJsonObject{{"entity-type", "item"}, {"numeric-id", country.mid(1).toInt()}, {"id", country}}},
                     {"type", "wikibase-entityid"}},
                    "wikibase-item"));
            if (!countries.isEmpty())
                claims.insert("P17", countries);
            if (!item.image.isEmpty())
                claims.insert(
                    "P18", QJsonArray{statement("P18", {{"value", item.image}, {"type", "string"}}, "commonsMedia")});
            QJsonObject labels;
            if (!item.frenchLabel.isEmpty())
                labels.insert("fr", QJsonObject{{"language", "fr"}, {"value", item.frenchLabel}});
            entities.insert(id, QJsonObject{{"type", "item"}, {"id", id}, {"labels", labels}, {"claims", claims}});
        }
        reply.body = json({{"entities", entities}, {"success", 1}});
        return reply;
    }
    reply.body =
        json(apiError(QStringLiteral("badvalue"), QStringLiteral("Unrecognized value for parameter \"action\".")));
    reply.headers.append(qMakePair(QByteArray("MediaWiki-API-Error"), QByteArray("badvalue")));
    return reply;
}

FakeWikimedia::Answer FakeWikimedia::commons(const Request &request) const
{
    Answer reply;
    const QString title = request.query.queryItemValue(QStringLiteral("titles"), QUrl::FullyDecoded);
    const QString name = titleKey(title);
    QJsonObject page{{"ns", 6}, {"title", "File:" + name}};
    if (!m_files.contains(name)) {
        page.insert("missing", true);
    } else {
        const File &file = m_files[name];
        const QSize frame(request.query.queryItemValue(QStringLiteral("iiurlwidth")).toInt(),
                          request.query.queryItemValue(QStringLiteral("iiurlheight")).toInt());
        const QSize thumbSize = thumbnailSize(file.size, frame);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QString(name).replace(u' ', u'_')));
        const int step = thumbnailStep(file.size, frame);
        const QString thumbUrl = QStringLiteral("http://127.0.0.1:%1/thumb/%2").arg(port()).arg(encoded) +
                                 (step > 0 ? QStringLiteral("?width=%1").arg(step) : QString());
        QJsonObject meta;
        const QStringList wanted = request.query.queryItemValue(QStringLiteral("iiextmetadatafilter")).split(u'|');
        const auto field = [&](const char *key, const QString &value) {
            if (!value.isNull() && (wanted == QStringList{QString()} || wanted.contains(QLatin1String(key))))
                meta.insert(QLatin1String(key), QJsonObject{{"value", value}, {"source", "commons-desc-page"}});
        };
        field("Artist", file.artist);
        field("LicenseShortName", file.licence);
        field("LicenseUrl", file.licenceUrl);
        field("UsageTerms", file.licence);
        page.insert("pageid", 4242);
        page.insert("imagerepository", "local");
        page.insert("imageinfo", QJsonArray{QJsonObject{
                                     {"size", 123456},
                                     {"width", file.size.width()},
                                     {"height", file.size.height()},
                                     {"thumburl", thumbUrl},
                                     {"thumbwidth", thumbSize.width()},
                                     {"thumbheight", thumbSize.height()},
                                     {"url", thumbUrl},
                                     {"descriptionurl", "https://commons.wikimedia.test/wiki/File:" + encoded},
                                     {"descriptionshorturl", "https://commons.wikimedia.test/w/index.php?curid=4242"},
                                     {"mime", file.mime},
                                     {"extmetadata", meta}}});
    }
    QJsonObject query{{"pages", QJsonArray{page}}};
    if (title.contains(u'_'))
        query.insert("normalized",
                     QJsonArray{QJsonObject{{"fromencoded", false}, {"from", title}, {"to", "File:" + name}}});
    reply.body = json({{"batchcomplete", true}, {"query", query}});
    return reply;
}

FakeWikimedia::Answer FakeWikimedia::thumb(const Request &request) const
{
    Answer reply;
    const QString name = QString(request.key).replace(u'_', u' ');
    if (!m_files.contains(name)) {
        reply.status = 404;
        reply.contentType = "text/html";
        reply.body = "<h1>Not Found</h1>";
        return reply;
    }
    const File &file = m_files[name];
    reply.contentType = file.mime.toLatin1();
    if (!file.bytes.isEmpty()) {
        reply.body = file.bytes;
    } else {
        // The step the address names, or the original.
        const int step = request.query.queryItemValue(QStringLiteral("width")).toInt();
        const QSize size =
            step > 0 ? QSize(step, qMax(1, qRound(double(file.size.height()) * step / file.size.width()))) : file.size;
        reply.body = jpeg(file.served.isValid() ? file.served : size);
    }
    return reply;
}

void FakeWikimedia::send(QTcpSocket *socket, const Answer &answer)
{
    static const QHash<int, QByteArray> reasons{
        {200, "OK"}, {404, "Not Found"}, {429, "Too Many Requests"}, {503, "Service Unavailable"}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasons.value(answer.status, "Error") +
                      "\r\nContent-Type: " + answer.contentType +
                      "\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    socket->write(answer.cutShort ? answer.body.left(answer.body.size() / 2) : answer.body);
    socket->disconnectFromHost();
}
