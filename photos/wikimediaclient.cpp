/*
 * Fetches Wikimedia API answers and files over HTTP, blocking the caller in a local event loop
 * until each reply finishes. call() and download() both go through get(), which judges what
 * getOnce() brings back, pauses in wait() when the servers are busy, and tries again. m_loop
 * points to the local loop in use, so that interrupt() can end it at once. interrupt() sets
 * m_interrupted and none of these methods clears it, so later requests throw as well.
 */
#include "wikimediaclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

WikimediaClient::WikimediaClient(const Settings &settings, QObject *parent) : QObject(parent), m_settings(settings) {}

void WikimediaClient::interrupt()
{
    // Set before quitting the loop: quit() does nothing to a loop that has not started, so
    // getOnce() and wait() test the flag before exec().
    m_interrupted = true;
    if (m_loop)
        m_loop->quit();
}

void WikimediaClient::throwIfInterrupted() const
{
    if (m_interrupted)
        throw RequestFailed(RequestFailed::Interrupted, QStringLiteral("interrompu"));
}

QJsonObject WikimediaClient::call(const QString &service, const QUrl &endpoint, Wikimedia::Parameters parameters)
{
    parameters.append({QStringLiteral("format"), QStringLiteral("json")});
    parameters.append({QStringLiteral("formatversion"), QStringLiteral("2")});
    // Asks the servers to refuse the request while their replicas lag, as bots are asked to.
    parameters.append({QStringLiteral("maxlag"), QStringLiteral("5")});
    QUrl url = endpoint;
    url.setQuery(QString::fromLatin1(Wikimedia::encodeQuery(parameters)), QUrl::StrictMode);
    QJsonObject answer;
    get(service, url, Kind::Api, &answer);
    return answer;
}

QByteArray WikimediaClient::download(const QString &service, const QUrl &url)
{
    return get(service, url, Kind::File, nullptr);
}

QByteArray WikimediaClient::get(const QString &service, const QUrl &url, Kind kind, QJsonObject *answer)
{
    for (int tries = 1;; ++tries) {
        throwIfInterrupted();
        const Reply reply = getOnce(url);
        // An interrupted getOnce() returns a blank Reply whose empty failure would otherwise pass
        // for an answer.
        throwIfInterrupted();
        QString busy;
        if (reply.failure.isEmpty()) {
            // Tested before the general refusal below, since these two statuses are worth another
            // try and any other from 400 up is final.
            if (reply.status == 429 || reply.status == 503) {
                busy = QStringLiteral("HTTP %1").arg(reply.status);
            } else if (reply.status >= 400) {
                throw RequestFailed(RequestFailed::Refused,
                                    QStringLiteral("%1 refuse la demande (HTTP %2)").arg(service).arg(reply.status));
            } else if (kind == Kind::Api) {
                *answer = Wikimedia::parseAnswer(reply.body);
                const std::optional<Wikimedia::ApiError> error = Wikimedia::apiError(*answer);
                if (!error)
                    return reply.body;
                // Only a lag error is retried; any other error the API reports ends the call at
                // once.
                if (error->code != u"maxlag")
                    throw Error(QStringLiteral("erreur de %1 : %2 (%3)").arg(service, error->info, error->code));
                busy = QStringLiteral("serveurs en retard");
            } else {
                return reply.body;
            }
        } else if (reply.failureKind == RequestFailed::Unreachable) {
            throw RequestFailed(RequestFailed::Unreachable,
                                QStringLiteral("%1 est injoignable (%2)").arg(service, reply.failure));
        } else {
            throw RequestFailed(reply.failureKind, reply.failure);
        }

        // With maxTries at 3, the first two busy answers are each followed by a wait and the third
        // throws without one.
        if (tries >= m_settings.retry.maxTries)
            throw RequestFailed(
                RequestFailed::Busy,
                QStringLiteral("%1 est encore occupé après %2 essais (%3)").arg(service).arg(tries).arg(busy));
        const int ms = Wikimedia::retryDelayMs(reply.retryAfter, tries, m_settings.retry);
        // Called before the pause; if it calls interrupt(), wait() throws without sleeping.
        if (onWait)
            onWait(service, busy, ms);
        wait(ms);
    }
}

WikimediaClient::Reply WikimediaClient::getOnce(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    request.setTransferTimeout(m_settings.timeoutMs);
    QNetworkReply *reply = m_manager.get(request);
    // Detached from the manager, so that the unique_ptr is the reply's one owner.
    reply->setParent(nullptr);
    const std::unique_ptr<QNetworkReply> owner(reply);

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    m_loop = &loop;
    // A reply already finished would not emit finished() again, and the loop would have nothing to
    // end it.
    if (!m_interrupted && !reply->isFinished())
        loop.exec();
    m_loop = nullptr;

    Reply result;
    if (m_interrupted) {
        reply->abort();
        return result;
    }
    // Gives 0 when no HTTP status came, which the test below relies on.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.retryAfter = reply->rawHeader("Retry-After");
    result.body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    // Qt also sets an error for HTTP statuses such as 404, so from 400 up the reply counts as an
    // answer for get() to judge. A 200 whose transfer breaks is Broken; a timeout with no status
    // is Unreachable.
    if (result.status == 0 || (error != QNetworkReply::NoError && result.status < 400)) {
        // No status, or a status and then a broken transfer.
        result.failure = reply->errorString();
        result.failureKind =
            result.status == 0 && isUnreachable(error) ? RequestFailed::Unreachable : RequestFailed::Broken;
        if (result.status != 0 || error == QNetworkReply::RemoteHostClosedError)
            result.failure = QStringLiteral("réponse coupée avant la fin (%1)").arg(reply->errorString());
        return result;
    }
    // Reached by refusals too: a 404 or a 503 still shows that the service answered.
    m_answered = true;
    return result;
}

void WikimediaClient::wait(int ms)
{
    QEventLoop loop;
    // The loop is the timer's context, so a timer still pending after an interruption goes with
    // it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    m_loop = &loop;
    if (!m_interrupted)
        loop.exec();
    m_loop = nullptr;
    throwIfInterrupted();
}
