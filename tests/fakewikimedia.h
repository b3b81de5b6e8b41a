#pragma once

#include "wikimedia/wikimedia.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A stand-in for the Wikidata, Commons and French Wikipedia (TextExtracts) Action APIs and the thumbnail
// server, on 127.0.0.1: it answers from its tables in the shapes the public API documentation shows, reads
// query strings as PHP does ("+" is a space), takes up to 50 `ids` or `titles`, records every request, and
// can be told to misbehave. HTTP/1.1, one request per connection ("Connection: close").
class FakeWikimedia : public QObject
{
    Q_OBJECT

public:
    // A coordinate location (P625) statement.
    struct Coordinate
    {
        double latitude = 0;
        double longitude = 0;
        QString globe = QStringLiteral("http://www.wikidata.org/entity/Q2"); // the Earth
        QString rank = QStringLiteral("normal");
    };
    struct Item
    {
        QString id;
        QString frenchLabel;
        QStringList countries; // P17 values, normal rank
        QString image;         // P18 value, empty for none
        QList<Coordinate> coordinates{};
        QString description{}; // French, empty for none
        QString article{};     // title of its French Wikipedia article (frwiki sitelink), empty for none
    };
    struct File
    {
        QString name; // without "File:"
        QSize size;   // of the original; the thumbnail fits it into the requested frame
        QString mime = QStringLiteral("image/jpeg");
        QString artist = QStringLiteral("<a href=\"//commons.wikimedia.org/wiki/User:Anne\">Anne</a>");
        QString licence = QStringLiteral("CC BY-SA 4.0");
        QString licenceUrl = QStringLiteral("https://creativecommons.org/licenses/by-sa/4.0");
        QSize served;     // when set, the size actually sent, whatever the answer said
        QByteArray bytes; // when set, sent as they are
        QString thumbUrl; // when set, the thumbnail's address in the answer
        // "shared": a file of another wiki's repository, as a wiki that uses Commons describes it (a
        // "missing" local page, "known", with its imageinfo).
        QString repository = QStringLiteral("local");
        int versions = 1;    // uploads; a title asked alone with more gets a `continue` through them (iistart)
        bool broken = false; // describing it fails the whole call, as a page that breaks imageinfo does
    };
    enum class Fault {
        TooManyRequests,   // HTTP 429 with Retry-After
        Unavailable,       // HTTP 503 with Retry-After
        Maxlag,            // HTTP 200, a maxlag error and Retry-After, as api.php answers with maxlag=5
        CutShort,          // the whole length announced, half the body sent, connection closed
        MalformedJson,     // HTTP 200 and a body that is no JSON
        Stall,             // never answers
        Throttled,         // HTTP 429 without Retry-After, as the media servers answer
        Huge,              // HTTP 200 announcing 600 MB, sent as fast as the client reads
        HugeUnannounced,   // the same without a Content-Length, ended by closing the connection
        Drip,              // HTTP 200 announcing 1000 bytes, sent one every 200 ms
        Redirect,          // HTTP 302 to the same address (told n times: n hops)
        RedirectLinkLocal, // HTTP 302 to http://169.254.169.254/…
        RedirectFile,      // HTTP 302 to file:///etc/passwd
        LeaveOut,          // the answer says nothing of the value `key` (an id or a file name)
    };
    // Kinds of request: "wbsearchentities", "wbgetentities", "imageinfo", "extracts", "thumb", "other".
    struct Request
    {
        QString kind;
        QString path;
        QUrlQuery query;
        QHash<QString, QString> parameters; // as PHP reads the query string
        QByteArray userAgent;
        qint64 atMs = 0;      // since the server started
        QByteArray target;    // the path and query as sent
        QString key;          // the search term, the file name, or the `ids` or `titles` as sent
        QStringList values;   // the `ids` or `titles`, one by one
        bool faulted = false; // answered with one of the faults asked for
        QString error;        // the code of the API error it was answered with
    };
    // What the fake's catalogue should give for a castle: the item whose photo is fetched, or else the
    // words the summary gives as its reason.
    struct Expected
    {
        QString item;
        QString reason;
        QString cardItem{};   // the item its card comes from, empty for no card
        bool placed = false;  // its card has a place
        bool article = false; // its card has an article and its introduction
    };

    FakeWikimedia();
    ~FakeWikimedia() override;

    QUrl wikidataApi() const;
    QUrl commonsApi() const;
    QUrl wikipediaApi() const;
    // The three above, as the fetch and the photos window take them.
    Wikimedia::Services services() const { return {wikidataApi(), commonsApi(), wikipediaApi()}; }
    quint16 port() const { return m_server.serverPort(); }

    void addItem(const Item &item) { m_items.insert(item.id, item); }
    void addSearch(const QString &term, const QStringList &ids) { m_searches.insert(term, ids); }
    // Item `from` was merged into `to`.
    void addRedirect(const QString &from, const QString &to) { m_redirects.insert(from, to); }
    void addFile(const File &file) { m_files.insert(file.name, file); }
    // A French Wikipedia article and the plain text of its introduction.
    void addArticle(const QString &title, const QString &introduction) { m_articles.insert(title, introduction); }
    // Article `from` redirects to `to`.
    void addArticleRedirect(const QString &from, const QString &to) { m_articleRedirects.insert(from, to); }
    // Wikibase refuses every wbgetentities call that asks for `id` (no-such-entity), or fails it while
    // serving the entity (internal_api_error_…).
    void rejectId(const QString &id) { m_rejectedIds.insert(id); }
    void breakEntity(const QString &id) { m_brokenEntities.insert(id); }
    // A castle the service knows well: found by its name, in `country` (an item), with a photo "Photo ID.jpg"
    // of `size` under `licence`.
    void addCastle(const QString &name, const QString &id, const QString &country, QSize size = QSize(1024, 768),
                   const QString &licence = QStringLiteral("CC BY-SA 4.0"));
    // The next `count` requests of `kind` (and `key` when given) are answered with `fault`.
    void addFault(const QString &kind, Fault fault, int count, const QString &key = {});

    // Tables for every castle of `castles` (name, country item), varied as the real services are:
    // namesakes abroad, items shared between two names, several castles on one file, long candidate
    // lists, no item, no image, non-free licences, files missing on Commons, file names that need
    // encoding or normalising, and a few 429 answers; places on the Earth, on Mars, of every rank,
    // descriptions and articles or none. Returns what becomes of each name.
    QHash<QString, Expected> addCatalogue(const QList<std::pair<QString, QString>> &castles);

    // Called as each request arrives, before it is answered.
    std::function<void(const Request &)> onRequest;

    QList<Request> requests;
    QList<Request> requestsOf(const QString &kind) const;
    QMap<QString, int> countByKind() const;
    int maxInFlight = 0;
    int answerDelayMs = 5; // keeps a request open long enough for a second one to show as overlapping
    // The most files one imageinfo answer describes, the others listed bare with a `continue` (iicontinue),
    // as api.php cuts an answer past its size limit; 0 for no limit.
    int maxDescribedFiles = 0;
    qint64 bodyBytesSent = 0; // of every answer, headers left out

    // The JPEG of a file as the thumbnail server sends it.
    static QByteArray jpeg(QSize size, Qt::GlobalColor color = Qt::darkCyan);

private:
    struct Rule
    {
        QString kind;
        QString key;
        Fault fault;
        int left;
    };
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool cutShort = false;
        bool stall = false;
        qint64 streamed = 0;      // when set, this many bytes announced and sent as the client reads them
        int dripMs = 0;           // with `streamed`: one byte each time
        bool unannounced = false; // no Content-Length
    };

    void readRequest(QTcpSocket *socket);
    Answer answer(Request &request);
    Answer normalAnswer(const Request &request) const;
    Answer faultAnswer(const Rule &rule, const Request &request) const;
    Answer wikidata(const Request &request) const;
    Answer commons(const Request &request) const;
    Answer wikipedia(const Request &request) const;
    Answer thumb(const Request &request) const;
    Answer errorAnswer(const Request &request, const QString &code, const QString &text,
                       const QJsonObject &data = {}) const;
    Answer tooManyValues(const Request &request, const char *parameter) const;
    // A page of the servers' front ends, which answer so before the API does.
    static Answer htmlPage(int status, const QByteArray &heading);
    void send(QTcpSocket *socket, const Answer &answer);
    void stream(QTcpSocket *socket, qint64 left, int dripMs);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QHash<QString, Item> m_items;
    QHash<QString, QStringList> m_searches;
    QHash<QString, QString> m_redirects;
    QHash<QString, File> m_files;
    QHash<QString, QString> m_articles;
    QHash<QString, QString> m_articleRedirects;
    QSet<QString> m_rejectedIds;
    QSet<QString> m_brokenEntities;
    QList<Rule> m_rules;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_inFlight = 0;
};
