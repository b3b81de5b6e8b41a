#pragma once

#include "lcl/error.h"
#include "wikimedia/wikimedia.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>

class QEventLoop;
class QNetworkReply;

// A request that gave nothing to use, and how far that reaches.
class RequestFailed : public Error
{
public:
    enum Kind {
        Unreachable, // no answer at all: refused, unknown host, silent, no network
        Busy,        // still busy after every try the policy allows
        Refused,     // an HTTP error status
        Broken,      // an answer cut short
        Interrupted, // the user asked the command to stop
    };
    RequestFailed(Kind kind, const QString &message) : Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The MediaWiki Action API and file downloads over HTTP, one request at a time, each awaited in a
// local event loop. Busy answers (429, 503, a maxlag error) are waited out as Retry-After says.
class WikimediaClient : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QByteArray userAgent;
        Wikimedia::RetryPolicy retry;
        int timeoutMs = 30'000;  // without a byte received, a request is given up
        int deadlineMs = 60'000; // whatever comes, a request is given up after this long
        // Most bytes of one answer: an API answer of ours takes a few hundred KiB, a thumbnail of the
        // photo frame less than one MiB.
        qint64 maxAnswerBytes = 4 << 20;
        qint64 maxFileBytes = 8 << 20;
        int maxRedirects = 5; // hops followed for one request
    };

    explicit WikimediaClient(const Settings &settings, QObject *parent = nullptr);

    // Calls `endpoint` with `parameters`, to which JSON format version 2, maxlag=5 and errors as French
    // plain text are added, every value percent-encoded. `service` names it in messages ("Wikidata").
    // Throws RequestFailed, Wikimedia::ApiFailure for an API error, or Error for an answer that is no
    // JSON object.
    QJsonObject call(const QString &service, const QUrl &endpoint, Wikimedia::Parameters parameters);

    // The bytes at `url`. Throws RequestFailed.
    QByteArray download(const QString &service, const QUrl &url);

    // Gives up the request or wait in progress, and every later one, with RequestFailed::Interrupted.
    void interrupt();

    // Whether any server has answered yet, which tells an offline machine from a missing castle.
    bool hasAnswered() const { return m_answered; }

    // Told before each wait: the service, why it asked to wait (empty for a lagged cluster), and for how long.
    std::function<void(const QString &service, const QString &why, int ms)> onWait;

private:
    struct Reply
    {
        int status = 0;
        QByteArray body;
        QByteArray retryAfter;
        QUrl location;   // of a redirect
        QString failure; // empty when a whole answer came
        RequestFailed::Kind failureKind = RequestFailed::Broken;
    };
    enum class Kind { Api, File };
    // Why a transfer was given up before its end; no `why` when it ran to its end.
    struct Cut
    {
        QString why;
        RequestFailed::Kind kind = RequestFailed::Broken;
    };

    QByteArray get(const QString &service, const QUrl &url, Kind kind, QJsonObject *answer);
    // Throws the failure of a request that gave no whole answer.
    static void throwIfFailed(const QString &service, const Reply &reply);
    // A busy server (429, 503) is waited out as it asks, for the policy's tries; the last throws.
    void waitWhileBusy(const QString &service, const Reply &reply, int tries);
    // An API error in `answer`: a lagged cluster is waited out within the policy's patience, which
    // `lagWaitedMs` counts, any other thrown. False when the answer is no error.
    bool waitedForLag(const QString &service, const QJsonObject &answer, const QByteArray &retryAfter,
                      qint64 &lagWaitedMs);
    Reply getOnce(const QUrl &url, qint64 maxBytes);
    std::unique_ptr<QNetworkReply> startGet(const QUrl &url);
    // Awaits the end of the transfer in a local loop, `body` read as it comes, within `maxBytes` and the
    // deadline.
    Cut receive(QNetworkReply &reply, qint64 maxBytes, QByteArray &body);
    // The status and headers of a transfer that ran to its end, and the rest of its body.
    void readEnd(QNetworkReply &reply, const QUrl &url, qint64 maxBytes, Reply &result);
    Reply getFollowing(const QUrl &url, qint64 maxBytes);
    QString addressRefusal(const QUrl &url);
    void wait(int ms);
    void throwIfInterrupted() const;

    Settings m_settings;
    QNetworkAccessManager m_manager;
    QEventLoop *m_loop = nullptr;
    bool m_interrupted = false;
    bool m_answered = false;
};
