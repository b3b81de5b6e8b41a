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

// An action=query answer: the missing pages first, then the others in the order given; what was normalized,
// redirected or warned of when anything was; `next` to go on, or a complete batch when it is empty.
QByteArray queryAnswer(QJsonArray pages, const QList<QJsonObject> &found, const QJsonArray &normalized,
                       const QJsonArray &redirects, const QJsonObject &warnings, const QJsonObject &next)
{
    for (const QJsonObject &page : found)
        pages.append(page);
    QJsonObject query{{"pages", pages}};
    if (!normalized.isEmpty())
        query.insert("normalized", normalized);
    if (!redirects.isEmpty())
        query.insert("redirects", redirects);
    QJsonObject body{{"query", query}};
    if (!warnings.isEmpty())
        body.insert("warnings", warnings);
    if (next.isEmpty())
        body.insert("batchcomplete", true);
    else
        body.insert("continue", next);
    return json(body);
}

const QString DocRef = QStringLiteral("See https://www.mediawiki.org/w/api.php for API usage.");

QJsonObject statement(const QString &property, const QJsonObject &datavalue, const QString &datatype,
                      const QString &rank = QStringLiteral("normal"))
{
    return {
        {"mainsnak",
         QJsonObject{{"snaktype", "value"}, {"property", property}, {"datavalue", datavalue}, {"datatype", datatype}}},
        {"type", "statement"},
        {"rank", rank}};
}

// Most introductions one extracts answer gives (exintro; one without it).
constexpr int MaxExtracts = 20;

// How the API writes a title: spaces for underscores, a capital first letter, "File:" spelled so.
QString normalizedTitle(QString title)
{
    title.replace(u'_', u' ');
    title = title.trimmed();
    QString name = title;
    const bool file = title.startsWith(u"file:", Qt::CaseInsensitive);
    if (file)
        name = title.mid(5).trimmed();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return file ? QStringLiteral("File:") + name : name;
}

// A query string as PHP's parse_str reads it: "+" is a space, a later value wins.
QHash<QString, QString> phpParameters(const QByteArray &query)
{
    QHash<QString, QString> parameters;
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const auto decode = [](QByteArray bytes) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.replace('+', ' ')));
        };
        parameters.insert(decode(pair.left(equals < 0 ? pair.size() : equals)),
                          equals < 0 ? QString() : decode(pair.mid(equals + 1)));
    }
    return parameters;
}

constexpr int MaxValues = 50; // of `ids` and `titles`, for a client without the bot right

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

FakeWikimedia::~FakeWikimedia()
{
    // Connections still open (a long answer on its way) close without calling back into a half-destroyed server.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        socket->disconnect();
        delete socket;
    }
}

QUrl FakeWikimedia::wikidataApi() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/wikidata/w/api.php").arg(port()));
}

QUrl FakeWikimedia::commonsApi() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/commons/w/api.php").arg(port()));
}

QUrl FakeWikimedia::wikipediaApi() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/wikipedia/w/api.php").arg(port()));
}

void FakeWikimedia::addCastle(const QString &name, const QString &id, const QString &country, QSize size,
                              const QString &licence)
{
    const QString image = QStringLiteral("Photo %1.jpg").arg(id);
    addItem({id, name, {country}, image});
    addSearch(name, {id});
    File file;
    file.name = image;
    file.size = size;
    file.licence = licence;
    addFile(file);
}

void FakeWikimedia::addFault(const QString &kind, Fault fault, int count, const QString &key)
{
    m_rules.append({kind, key, fault, count});
}

QMap<QString, int> FakeWikimedia::countByKind() const
{
    QMap<QString, int> counts;
    for (const Request &request : requests)
        ++counts[request.kind];
    return counts;
}

QList<FakeWikimedia::Request> FakeWikimedia::requestsOf(const QString &kind) const
{
    QList<Request> result;
    for (const Request &request : requests)
        if (request.kind == kind)
            result.append(request);
    return result;
}

QHash<QString, FakeWikimedia::Expected> FakeWikimedia::addCatalogue(const QList<std::pair<QString, QString>> &castles)
{
    QHash<QString, Expected> expected;
    const auto item = [](qsizetype castle, int k = 0) { return QStringLiteral("Q%1").arg(1000 + castle * 10 + k); };
    const auto addImage = [this](const QString &name, const QString &licence = QStringLiteral("CC BY-SA 4.0")) {
        File file;
        file.name = name;
        file.size = {1024, 768};
        file.licence = licence;
        addFile(file);
    };
    QString sharedItem; // of the castle before, which the next one's search finds too
    QString thumbFault;
    for (qsizetype i = 0; i < castles.size(); ++i) {
        const auto &[name, country] = castles[i];
        const QString abroad = country == u"Q142" ? QStringLiteral("Q31") : QStringLiteral("Q142");
        const QString id = item(i);
        if (i % 11 == 3) {
            expected.insert(name, {{}, QStringLiteral("rien de ce nom sur Wikidata")});
            continue;
        }
        if (i % 19 == 2) {
            addItem({id, name, {abroad}, QStringLiteral("Abroad %1.jpg").arg(i)});
            addImage(QStringLiteral("Abroad %1.jpg").arg(i));
            addSearch(name, {id});
            expected.insert(name, {{}, QStringLiteral("rien de ce nom dans son pays sur Wikidata")});
            continue;
        }
        if (i % 11 == 7) {
            addItem({id, name, {country}, {}});
            addItem({item(i, 1), name, {abroad}, QStringLiteral("Abroad %1.jpg").arg(i)});
            addImage(QStringLiteral("Abroad %1.jpg").arg(i));
            addSearch(name, {item(i, 1), id});
            expected.insert(name, {{}, QStringLiteral("pas d'image sur Wikidata")});
            continue;
        }

        // Its own item qualifies; the file's fate decides.
        const qsizetype fileOwner = i % 29 == 13 ? i - 1 : i; // two castles on one file
        QString image;                                        // as Wikidata writes it
        QString file;                                         // as Commons names it
        if (i % 29 == 12 || i % 29 == 13) {
            image = file = QStringLiteral("Shared %1.jpg").arg(fileOwner);
        } else if (i % 6 == 0) {
            image = file = QStringLiteral("Tour + porte & cour = 100% n° %1.jpg").arg(i);
        } else if (i % 6 == 1) {
            image = QStringLiteral("vue %1.jpg").arg(i); // Commons writes it with a capital
            file = QStringLiteral("Vue %1.jpg").arg(i);
        } else {
            image = file = QStringLiteral("Photo %1.jpg").arg(i);
        }
        addItem({id, name, {country}, image});
        QStringList ids{id};
        if (i % 11 == 5) {
            // Namesakes first in search order: one abroad, one at home under another label.
            addItem({item(i, 1), name, {abroad}, QStringLiteral("Abroad %1.jpg").arg(i)});
            addItem({item(i, 2), name + QStringLiteral(" (ferme)"), {country}, QStringLiteral("Farm %1.jpg").arg(i)});
            addImage(QStringLiteral("Abroad %1.jpg").arg(i));
            addImage(QStringLiteral("Farm %1.jpg").arg(i));
            ids = QStringList{item(i, 1), item(i, 2), id};
        } else if (i % 31 == 6) {
            // As many as a search gives, the castle's own last.
            ids.clear();
            for (int k = 1; k <= 6; ++k) {
                addItem({item(i, k), name, {abroad}, {}});
                ids.append(item(i, k));
            }
            ids.append(id);
        }
        if (!sharedItem.isEmpty())
            ids.append(sharedItem);
        sharedItem = i % 23 == 10 ? id : QString();
        if (i % 23 == 10 && i + 1 < castles.size())
            ids.append(item(i + 1));
        addSearch(name, ids);

        if (fileOwner % 13 == 4) {
            addImage(file, QStringLiteral("CC BY-NC-SA 2.0"));
            expected.insert(name, {{}, QStringLiteral("licence non libre (« CC BY-NC-SA 2.0 »")});
        } else if (fileOwner % 17 == 9) {
            expected.insert(name, {{}, QStringLiteral("manque sur Commons")});
        } else {
            addImage(file);
            expected.insert(name, {id, {}});
            if (thumbFault.isEmpty() && i >= 50)
                thumbFault = QString(file).replace(u' ', u'_');
        }
    }
    // The castles' own items, in their country, tell what the cards hold.
    for (qsizetype i = 0; i < castles.size(); ++i) {
        const QString &name = castles[i].first;
        Expected &wanted = expected[name];
        if (i % 11 == 3 || i % 19 == 2)
            continue;
        wanted.cardItem = item(i);
        Item &own = m_items[item(i)];
        const Coordinate here{49.5 + double(i) / 100, 5.5 + double(i) / 100};
        Coordinate elsewhere{-12.5, 130.25};
        if (i % 9 == 5) {
            own.coordinates = {{4.5, 137.4, QStringLiteral("http://www.wikidata.org/entity/Q111")}}; // Mars
        } else if (i % 9 == 6) {
            elsewhere.rank = QStringLiteral("deprecated");
            own.coordinates = {elsewhere, here};
        } else if (i % 9 == 7) {
            Coordinate preferred = here;
            preferred.rank = QStringLiteral("preferred");
            own.coordinates = {elsewhere, preferred};
        } else if (i % 9 != 4) {
            own.coordinates = {here};
        }
        wanted.placed = i % 9 != 4 && i % 9 != 5;
        if (i % 7 != 1)
            own.description = QStringLiteral("château au %1").arg(castles[i].second);
        if (i % 5 != 2) {
            own.article = name;
            addArticle(name, QStringLiteral("Le %1 est un château.\nIl se visite.").arg(name));
            wanted.article = true;
        }
    }
    // The busy days: one 429 of each kind.
    addFault(QStringLiteral("wbsearchentities"), Fault::TooManyRequests, 1, castles.value(20).first);
    addFault(QStringLiteral("wbgetentities"), Fault::TooManyRequests, 1);
    addFault(QStringLiteral("imageinfo"), Fault::TooManyRequests, 1);
    addFault(QStringLiteral("thumb"), Fault::TooManyRequests, 1, thumbFault);
    return expected;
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
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = target.left(question < 0 ? target.size() : question);

    Request request;
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query = QUrlQuery(QUrl(QString::fromLatin1(target)));
    if (question >= 0)
        request.parameters = phpParameters(target.mid(question + 1));
    request.atMs = m_clock.elapsed();
    request.target = target;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            request.userAgent = line.mid(colon + 1).trimmed();
    }
    const QString action = request.parameters.value(QStringLiteral("action"));
    const auto listed = [&request](const char *name) {
        request.key = request.parameters.value(QLatin1String(name));
        request.values = request.key.split(u'|');
    };
    if (request.path.startsWith(u"/thumb/")) {
        request.kind = QStringLiteral("thumb");
        request.key = request.path.mid(7);
    } else if (action == u"wbsearchentities") {
        request.kind = action;
        request.key = request.parameters.value(QStringLiteral("search"));
    } else if (action == u"wbgetentities") {
        request.kind = action;
        listed("ids");
    } else if (action == u"query" && request.path.startsWith(u"/wikipedia/")) {
        request.kind = QStringLiteral("extracts");
        listed("titles");
        if (request.values.size() == 1)
            request.key = request.values.first();
    } else if (action == u"query") {
        request.kind = QStringLiteral("imageinfo");
        listed("titles");
        for (QString &title : request.values)
            title = normalizedTitle(title).mid(5);
        if (request.values.size() == 1)
            request.key = request.values.first();
    } else {
        request.kind = QStringLiteral("other");
    }
    const Answer reply = answer(request);
    for (const auto &[name, value] : reply.headers)
        if (name == "MediaWiki-API-Error")
            request.error = QString::fromUtf8(value);
    requests.append(request);
    maxInFlight = std::max(maxInFlight, ++m_inFlight);
    if (onRequest)
        onRequest(request);

    if (reply.stall)
        return; // the client gives up, or the test ends
    QTimer::singleShot(answerDelayMs, socket, [this, socket, reply] {
        --m_inFlight;
        send(socket, reply);
    });
}

FakeWikimedia::Answer FakeWikimedia::answer(Request &request)
{
    for (Rule &rule : m_rules) {
        if (rule.left > 0 && rule.kind == request.kind &&
            (rule.key.isEmpty() || rule.key == request.key || request.values.contains(rule.key))) {
            --rule.left;
            request.faulted = true;
            return faultAnswer(rule, request);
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
    if (request.path == u"/wikipedia/w/api.php")
        return wikipedia(request);
    if (request.kind == u"thumb")
        return thumb(request);
    return htmlPage(404, "Not Found");
}

FakeWikimedia::Answer FakeWikimedia::faultAnswer(const Rule &rule, const Request &request) const
{
    Answer reply;
    const Fault fault = rule.fault;
    switch (fault) {
    case Fault::TooManyRequests:
        reply = htmlPage(429, "Too many requests");
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        break;
    case Fault::Throttled:
        reply = htmlPage(429, "Too many requests");
        break;
    case Fault::Unavailable:
        reply = htmlPage(503, "Service Temporarily Unavailable");
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        break;
    case Fault::Maxlag:
        reply =
            errorAnswer(request, QStringLiteral("maxlag"), QStringLiteral("Waiting for 10.64.16.8: 6 seconds lagged."),
                        {{"host", "10.64.16.8"}, {"lag", 6}, {"type", "db"}});
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
        reply.headers.append(qMakePair(QByteArray("X-Database-Lag"), QByteArray("6")));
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
    case Fault::Huge:
    case Fault::HugeUnannounced:
        reply.unannounced = fault == Fault::HugeUnannounced;
        reply.contentType = request.kind == u"thumb" ? "image/jpeg" : "application/json; charset=utf-8";
        reply.streamed = qint64(600) << 20;
        break;
    case Fault::Drip:
        reply.streamed = 1000;
        reply.dripMs = 200;
        break;
    case Fault::Redirect:
    case Fault::RedirectLinkLocal:
    case Fault::RedirectFile: {
        reply.status = 302;
        reply.contentType = "text/html";
        reply.body = "<p>Moved</p>";
        // Somewhere new each time: a client may take the same address twice for a loop.
        static int hop = 0;
        QByteArray to = request.target + (request.target.contains('?') ? "&hop=" : "?hop=") + QByteArray::number(++hop);
        if (fault == Fault::RedirectLinkLocal)
            to = "http://169.254.169.254/latest/meta-data/x.jpg";
        else if (fault == Fault::RedirectFile)
            to = "file:///etc/passwd";
        reply.headers.append(qMakePair(QByteArray("Location"), to));
        break;
    }
    case Fault::LeaveOut: {
        Request without = request;
        without.values.removeAll(rule.key);
        QStringList titles = request.parameters.value(QStringLiteral("titles")).split(u'|');
        titles.removeIf([&rule](const QString &title) { return normalizedTitle(title).mid(5) == rule.key; });
        without.parameters.insert(QStringLiteral("titles"), titles.join(u'|'));
        reply = normalAnswer(without);
        break;
    }
    }
    return reply;
}

FakeWikimedia::Answer FakeWikimedia::htmlPage(int status, const QByteArray &heading)
{
    Answer page;
    page.status = status;
    page.contentType = "text/html";
    page.body = "<h1>" + heading + "</h1>";
    return page;
}

// An error as api.php writes it: in the list form when the request names an error format (the text in
// "text", "html", a message key or nothing, as the format says), otherwise in the old form. HTTP 200 all
// the same, the code in a header.
FakeWikimedia::Answer FakeWikimedia::errorAnswer(const Request &request, const QString &code, const QString &text,
                                                 const QJsonObject &data) const
{
    Answer reply;
    const QString format = request.parameters.value(QStringLiteral("errorformat"), QStringLiteral("bc"));
    const QString module = request.parameters.value(QStringLiteral("action"), QStringLiteral("main"));
    const QJsonValue servedBy = QStringLiteral("mw-api-ext.codfw.main-7d9f5c6b8-x2x4q");
    if (format == u"bc") {
        QJsonObject error{{"code", code}, {"info", text}, {"*", DocRef}};
        for (auto entry = data.constBegin(); entry != data.constEnd(); ++entry)
            error.insert(entry.key(), entry.value());
        reply.body = json({{"error", error}, {"servedby", servedBy}});
    } else {
        QJsonObject error{{"code", code}, {"module", code == u"maxlag" ? QStringLiteral("main") : module}};
        const QString textKey = request.parameters.value(QStringLiteral("formatversion")) == u"2" ? "text" : "*";
        if (format == u"html")
            error.insert(QStringLiteral("html"), text.toHtmlEscaped());
        else if (format == u"raw")
            error.insert(QStringLiteral("key"), QStringLiteral("apierror-") + code),
                error.insert("params", QJsonArray());
        else if (format != u"none")
            error.insert(textKey, text);
        if (!data.isEmpty())
            error.insert(QStringLiteral("data"), data);
        reply.body = json({{"errors", QJsonArray{error}}, {"docref", DocRef}, {"servedby", servedBy}});
    }
    reply.headers.append(qMakePair(QByteArray("MediaWiki-API-Error"), code.toUtf8()));
    return reply;
}

// The error api.php gives for a list longer than its limit (a warning and a cut list in older versions).
FakeWikimedia::Answer FakeWikimedia::tooManyValues(const Request &request, const char *parameter) const
{
    return errorAnswer(
        request, QStringLiteral("toomanyvalues"),
        QStringLiteral("Too many values supplied for parameter \"%1\". The limit is %2.").arg(parameter).arg(MaxValues),
        {{"parameter", QLatin1String(parameter)}, {"limit", MaxValues}});
}

FakeWikimedia::Answer FakeWikimedia::wikidata(const Request &request) const
{
    Answer reply;
    const auto parameter = [&request](const char *name) { return request.parameters.value(QLatin1String(name)); };
    const QString action = parameter("action");
    if (action == u"wbsearchentities") {
        const QString term = parameter("search");
        const int limit = parameter("limit").toInt();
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
        if (request.values.size() > MaxValues)
            return tooManyValues(request, "ids");
        // One id it cannot take, or one entity it cannot serve, and the whole call fails.
        for (const QString &id : request.values)
            if (m_rejectedIds.contains(id))
                return errorAnswer(request, QStringLiteral("no-such-entity"),
                                   QStringLiteral("Could not find an entity with the ID \"%1\".").arg(id),
                                   {{"id", id}});
        for (const QString &id : request.values)
            if (m_brokenEntities.contains(m_redirects.value(id, id)))
                return errorAnswer(
                    request, QStringLiteral("internal_api_error_InvalidArgumentException"),
                    QStringLiteral("[aB3dE5fG7hI9jK1lM3nO] Caught exception of type InvalidArgumentException"),
                    {{"errorclass", "InvalidArgumentException"}});
        // Only what `props` asks for (all by default), labels and descriptions in the `languages` asked,
        // sitelinks of the sites `sitefilter` names, with their addresses for "sitelinks/urls".
        const QStringList props =
            request.parameters
                .value(QStringLiteral("props"), QStringLiteral("info|sitelinks|aliases|labels|descriptions|"
                                                               "claims|datatype"))
                .split(u'|');
        const QString languages = request.parameters.value(QStringLiteral("languages"));
        const bool french = languages.isEmpty() || languages.split(u'|').contains(u"fr");
        const QString sites = request.parameters.value(QStringLiteral("sitefilter"));
        const bool frwiki = sites.isEmpty() || sites.split(u'|').contains(u"frwiki");
        const bool urls = props.contains(u"sitelinks/urls");
        QJsonObject entities;
        for (const QString &asked : request.values) {
            // A redirected id answers with the item it leads to, under that item's id.
            const QString id = m_redirects.value(asked, asked);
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
            QJsonArray places;
            for (const Coordinate &place : item.coordinates)
                places.append(statement("P625",
                                        {{"value", QJsonObject{{"latitude", place.latitude},
                                                               {"longitude", place.longitude},
                                                               {"altitude", QJsonValue::Null},
                                                               {"precision", 0.0001},
                                                               {"globe", place.globe}}},
                                         {"type", "globecoordinate"}},
                                        "globe-coordinate", place.rank));
            if (!places.isEmpty())
                claims.insert("P625", places);
            QJsonObject labels, descriptions, sitelinks;
            if (!item.frenchLabel.isEmpty() && french)
                labels.insert("fr", QJsonObject{{"language", "fr"}, {"value", item.frenchLabel}});
            if (!item.description.isEmpty() && french)
                descriptions.insert("fr", QJsonObject{{"language", "fr"}, {"value", item.description}});
            if (!item.article.isEmpty() && frwiki) {
                QJsonObject link{{"site", "frwiki"}, {"title", item.article}, {"badges", QJsonArray()}};
                if (urls)
                    link.insert("url", "https://fr.wikipedia.org/wiki/" +
                                           QString::fromLatin1(QUrl::toPercentEncoding(
                                               QString(item.article).replace(u' ', u'_'), "/:(),'")));
                sitelinks.insert("frwiki", link);
            }
            QJsonObject entity{{"type", "item"}, {"id", id}};
            if (props.contains(u"labels"))
                entity.insert("labels", labels);
            if (props.contains(u"descriptions"))
                entity.insert("descriptions", descriptions);
            if (props.contains(u"claims"))
                entity.insert("claims", claims);
            if (props.contains(u"sitelinks") || urls)
                entity.insert("sitelinks", sitelinks);
            if (id != asked)
                entity.insert("redirects", QJsonObject{{"from", asked}, {"to", id}});
            entities.insert(id, entity);
        }
        reply.body = json({{"entities", entities}, {"success", 1}});
        return reply;
    }
    return errorAnswer(request, QStringLiteral("badvalue"),
                       QStringLiteral("Unrecognized value for parameter \"action\": %1.").arg(action));
}

FakeWikimedia::Answer FakeWikimedia::commons(const Request &request) const
{
    Answer reply;
    const auto parameter = [&request](const char *name) { return request.parameters.value(QLatin1String(name)); };
    const QStringList titles = parameter("titles").split(u'|');
    if (titles.size() > MaxValues)
        return tooManyValues(request, "titles");
    const QSize frame(parameter("iiurlwidth").toInt(), parameter("iiurlheight").toInt());
    const QStringList wanted = parameter("iiextmetadatafilter").split(u'|');

    QJsonArray normalized;
    QStringList asked; // each title once, as the API writes it
    for (const QString &title : titles) {
        const QString to = normalizedTitle(title);
        if (to != title)
            normalized.append(QJsonObject{{"fromencoded", false}, {"from", title}, {"to", to}});
        if (!asked.contains(to))
            asked.append(to);
    }
    for (const QString &title : std::as_const(asked))
        if (title.startsWith(u"File:") && m_files.value(title.mid(5)).broken)
            return errorAnswer(
                request, QStringLiteral("internal_api_error_InvalidArgumentException"),
                QStringLiteral("[Zx8cV6bN4mQ2wE0rT9yU] Caught exception of type InvalidArgumentException"),
                {{"errorclass", "InvalidArgumentException"}});

    // Files are described in the order of their names, from where a continuation says, as many as fit.
    QStringList files;
    for (const QString &title : std::as_const(asked))
        if (title.startsWith(u"File:") && m_files.contains(title.mid(5)))
            files.append(title.mid(5));
    std::sort(files.begin(), files.end());
    const QString from = parameter("iicontinue").section(u'|', 0, 0).replace(u'_', u' ');
    QSet<QString> described;
    QJsonObject next;
    for (const QString &name : std::as_const(files)) {
        if (name < from)
            continue;
        if (maxDescribedFiles > 0 && described.size() >= maxDescribedFiles) {
            next = {{"iicontinue", QString(name).replace(u' ', u'_') + QStringLiteral("|20240101000000")},
                    {"continue", "||"}};
            break;
        }
        described.insert(name);
    }
    if (next.isEmpty() && asked.size() == 1 && described.size() == 1 && m_files[files.first()].versions > 1)
        next = {{"iistart", "2019-05-01T10:00:00Z"}, {"continue", "||"}};

    // Missing pages come first, then the others in an order of the server's own: never the order asked.
    QJsonArray missing;
    QList<QJsonObject> found;
    for (const QString &title : asked) {
        const QString name = title.mid(5);
        QJsonObject page{{"ns", title.startsWith(u"File:") ? 6 : 0}, {"title", title}};
        if (!title.startsWith(u"File:") || !m_files.contains(name)) {
            page.insert("missing", true);
            page.insert("imagerepository", "");
            missing.append(page);
            continue;
        }
        const File &file = m_files[name];
        const bool shared = file.repository != u"local";
        if (shared) {
            page.insert("missing", true);
            page.insert("known", true);
        } else {
            page.insert("pageid", 4242 + int(qHash(name, 0) % 100000));
        }
        if (described.contains(name)) {
            const QSize thumbSize = thumbnailSize(file.size, frame);
            const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QString(name).replace(u' ', u'_')));
            const int step = thumbnailStep(file.size, frame);
            const QString thumbUrl = file.thumbUrl.isEmpty()
                                         ? QStringLiteral("http://127.0.0.1:%1/thumb/%2").arg(port()).arg(encoded) +
                                               (step > 0 ? QStringLiteral("?width=%1").arg(step) : QString())
                                         : file.thumbUrl;
            QJsonObject meta;
            const auto field = [&](const char *key, const QString &value) {
                if (!value.isNull() && (wanted == QStringList{QString()} || wanted.contains(QLatin1String(key))))
                    meta.insert(QLatin1String(key), QJsonObject{{"value", value}, {"source", "commons-desc-page"}});
            };
            field("Artist", file.artist);
            field("LicenseShortName", file.licence);
            field("LicenseUrl", file.licenceUrl);
            field("UsageTerms", file.licence);
            page.insert("imagerepository", file.repository);
            page.insert(
                "imageinfo",
                QJsonArray{QJsonObject{{"size", 123456},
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
        if (shared)
            missing.append(page);
        else
            found.append(page);
    }
    std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("pageid").toInt() < b.value("pageid").toInt();
    });
    reply.body = queryAnswer(missing, found, normalized, {}, {}, next);
    return reply;
}

// TextExtracts, as its module answers: the introductions of the existing pages among the titles in the
// order of their page ids, at most 20 with exintro (one without), from the offset `excontinue` gives, and
// a `continue` to the rest; plain text with explaintext, HTML otherwise.
FakeWikimedia::Answer FakeWikimedia::wikipedia(const Request &request) const
{
    Answer reply;
    const auto parameter = [&request](const char *name) { return request.parameters.value(QLatin1String(name)); };
    if (parameter("action") != u"query" || parameter("prop") != u"extracts")
        return errorAnswer(request, QStringLiteral("badvalue"), QStringLiteral("Unrecognized request."));
    const QStringList titles = parameter("titles").split(u'|');
    if (titles.size() > MaxValues)
        return tooManyValues(request, "titles");
    // A boolean parameter is true when present, whatever its value.
    const bool intro = request.parameters.contains(QStringLiteral("exintro"));
    const bool plain = request.parameters.contains(QStringLiteral("explaintext"));
    const bool followRedirects = request.parameters.contains(QStringLiteral("redirects"));
    int limit = MaxExtracts;
    if (const QString asked = parameter("exlimit"); !asked.isEmpty() && asked != u"max")
        limit = std::clamp(asked.toInt(), 1, MaxExtracts);
    QJsonObject warnings;
    if (limit > 1 && !intro && titles.size() > 1) {
        limit = 1;
        warnings.insert("extracts", QJsonObject{{"warnings", "\"exlimit\" was too large for a whole article "
                                                             "extracts request, lowered to 1."}});
    }

    QJsonArray normalized, redirects;
    QStringList asked; // each page once, as the API names it
    for (const QString &title : titles) {
        QString to = normalizedTitle(title);
        if (to != title)
            normalized.append(QJsonObject{{"fromencoded", false}, {"from", title}, {"to", to}});
        if (followRedirects && m_articleRedirects.contains(to)) {
            redirects.append(QJsonObject{{"from", to}, {"to", m_articleRedirects.value(to)}});
            to = m_articleRedirects.value(to);
        }
        if (!asked.contains(to))
            asked.append(to);
    }
    const auto pageId = [](const QString &title) { return 5000 + int(qHash(title, 0) % 100000); };
    QJsonArray missing;
    QList<QJsonObject> good;
    for (const QString &title : std::as_const(asked)) {
        if (m_articles.contains(title))
            good.append(QJsonObject{{"pageid", pageId(title)}, {"ns", 0}, {"title", title}});
        else
            missing.append(QJsonObject{{"ns", 0}, {"title", title}, {"missing", true}});
    }
    std::sort(good.begin(), good.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("pageid").toInt() < b.value("pageid").toInt();
    });
    const QString from = parameter("excontinue");
    const int offset = from.isEmpty() ? 0 : from.toInt();
    if (offset < 0 || offset > good.size() || (!from.isEmpty() && from != QString::number(offset)))
        return errorAnswer(request, QStringLiteral("badcontinue"),
                           QStringLiteral("Invalid continue param. You should pass the original value returned by "
                                          "the previous query."));
    QJsonObject next;
    for (qsizetype i = offset; i < good.size(); ++i) {
        if (i - offset >= limit) {
            next = {{"excontinue", int(i)}, {"continue", "||"}};
            break;
        }
        const QString text = m_articles.value(good[i].value("title").toString());
        good[i].insert("extract", plain ? text : QStringLiteral("<p><b>%1</b></p>").arg(text.toHtmlEscaped()));
    }
    reply.body = queryAnswer(missing, good, normalized, redirects, warnings, next);
    return reply;
}

FakeWikimedia::Answer FakeWikimedia::thumb(const Request &request) const
{
    Answer reply;
    const QString name = QString(request.key).replace(u'_', u' ');
    if (!m_files.contains(name))
        return htmlPage(404, "Not Found");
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
        {200, "OK"}, {302, "Found"}, {404, "Not Found"}, {429, "Too Many Requests"}, {503, "Service Unavailable"}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasons.value(answer.status, "Error") +
                      "\r\nContent-Type: " + answer.contentType + "\r\nConnection: close\r\n";
    if (!answer.unannounced)
        head +=
            "Content-Length: " + QByteArray::number(answer.streamed ? answer.streamed : answer.body.size()) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    if (answer.streamed) {
        stream(socket, answer.streamed, answer.dripMs);
        return;
    }
    const QByteArray body = answer.cutShort ? answer.body.left(answer.body.size() / 2) : answer.body;
    bodyBytesSent += body.size();
    socket->write(body);
    socket->disconnectFromHost();
}

// Sends the next part of a long body once the last one has left, until the client goes.
void FakeWikimedia::stream(QTcpSocket *socket, qint64 left, int dripMs)
{
    if (left <= 0 || socket->state() != QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
        return;
    }
    if (socket->bytesToWrite() > 0) {
        QTimer::singleShot(1, socket, [this, socket, left, dripMs] { stream(socket, left, dripMs); });
        return;
    }
    const qint64 part = dripMs > 0 ? 1 : std::min<qint64>(left, 64 << 10);
    socket->write(QByteArray(part, dripMs > 0 ? ' ' : '\0'));
    bodyBytesSent += part;
    QTimer::singleShot(dripMs, socket, [this, socket, left, part, dripMs] { stream(socket, left - part, dripMs); });
}
