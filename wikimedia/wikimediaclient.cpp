/*
 * Sends HTTP GET requests through Qt, one at a time, and presents them to the caller as blocking
 * calls. An API call or a file download enters a retry loop; each try follows redirects hop by
 * hop, and each hop checks the address, starts the request, receives the body under size and time
 * limits, then classifies the outcome. Waiting is done in local event loops, the running one being
 * published in m_loop so that an interruption can end it. Lower steps report trouble as text and
 * kind in a Reply; the retry loop turns these into exceptions, waits or a result.
 */
#include "wikimediaclient.h"

#include "wikimedia/duration.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// Applied only when no HTTP status came. Codes left out, RemoteHostClosedError among them, count
// as a broken answer instead, since there the other side had accepted the connection.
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

// Qt's own words are English (and its French translation misses some): the reasons the user reads.
QString networkReason(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connexion refusée");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connexion fermée par le serveur");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("serveur introuvable");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("pas de réponse à temps");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("connexion sécurisée impossible");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("réseau indisponible");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("trop de redirections");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirection refusée");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("mandataire (proxy) injoignable ou refusant");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("réponse hors du protocole HTTP");
    default:
        // A code with no wording of its own still gives the user its number, so a value added by a
        // newer Qt is not lost.
        return QStringLiteral("erreur réseau n° %1").arg(int(error));
    }
}

// Link-local addresses (169.254.0.0/16, fe80::/10) are where cloud machines keep their secrets.
bool isLinkLocal(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped && (ipv4 >> 16) == 0xa9fe)
        return true;
    return address.isLinkLocal();
}

// The shift divides by 1,048,576 and rounds down: 26,214,400 bytes give "25 Mio", and a limit
// under one mebibyte would read "0 Mio".
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 Mio").arg(bytes >> 20);
}

QString tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("réponse trop grande (plus de %1)").arg(megabytes(maxBytes));
}

} // namespace

WikimediaClient::WikimediaClient(const Settings &settings, QObject *parent) : QObject(parent), m_settings(settings) {}

// The flag comes first and stays set after the loop has quit: quitting only ends the current wait,
// and it is the flag that makes the steps above it give up. With no loop running, the next check
// of the flag stops the work.
void WikimediaClient::interrupt()
{
    m_interrupted = true;
    if (m_loop)
        m_loop->quit();
}

void WikimediaClient::throwIfInterrupted() const
{
    if (m_interrupted)
        throw RequestFailed(RequestFailed::Interrupted, QStringLiteral("interrompu"));
}

// Takes the parameters by value, as the common ones are appended to the caller's. The query
// replaces any the endpoint already has.
QJsonObject WikimediaClient::call(const QString &service, const QUrl &endpoint, Wikimedia::Parameters parameters)
{
    parameters.append({QStringLiteral("format"), QStringLiteral("json")});
    parameters.append({QStringLiteral("formatversion"), QStringLiteral("2")});
    // Asks the servers to refuse the request while their replicas lag, as bots are asked to.
    parameters.append({QStringLiteral("maxlag"), QStringLiteral("5")});
    // Errors as plain text, in the user's language.
    parameters.append({QStringLiteral("errorformat"), QStringLiteral("plaintext")});
    parameters.append({QStringLiteral("errorlang"), QStringLiteral("fr")});
    QUrl url = endpoint;
    // encodeQuery() has already percent-encoded everything, so the text is plain ASCII, and strict
    // mode keeps QUrl from trying to repair it.
    url.setQuery(QString::fromLatin1(Wikimedia::encodeQuery(parameters)), QUrl::StrictMode);
    QJsonObject answer;
    get(service, url, Kind::Api, &answer);
    return answer;
}

QByteArray WikimediaClient::download(const QString &service, const QUrl &url)
{
    return get(service, url, Kind::File, nullptr);
}

// Repeats the request until it gives a usable body or throws. `answer` must not be null for
// Kind::Api, which writes the parsed object there; for Kind::File it is not touched.
QByteArray WikimediaClient::get(const QString &service, const QUrl &url, Kind kind, QJsonObject *answer)
{
    // Two separate budgets for the whole request: busy HTTP answers are counted in tries, lag
    // answers in time waited. One kind does not use up the other's.
    int tries = 0;
    qint64 lagWaitedMs = 0;
    for (;;) {
        throwIfInterrupted();
        const Reply reply = getFollowing(url, kind == Kind::Api ? m_settings.maxAnswerBytes : m_settings.maxFileBytes);
        // Must come before throwIfFailed(): an interrupted try can return a Reply with no failure
        // text and no status, which would otherwise be taken for an answer.
        throwIfInterrupted();
        throwIfFailed(service, reply);
        if (reply.status == 429 || reply.status == 503) {
            waitWhileBusy(service, reply, ++tries);
            continue;
        }
        // Tested after 429 and 503, which are worth another try; any other error status ends the
        // request at once.
        if (reply.status >= 400)
            throw RequestFailed(RequestFailed::Refused,
                                QStringLiteral("%1 refuse la demande (HTTP %2)").arg(service).arg(reply.status));
        if (kind == Kind::File)
            return reply.body;
        *answer = Wikimedia::parseAnswer(reply.body);
        if (!waitedForLag(service, *answer, reply.retryAfter, lagWaitedMs))
            return reply.body;
    }
}

void WikimediaClient::throwIfFailed(const QString &service, const Reply &reply)
{
    if (reply.failure.isEmpty())
        return;
    if (reply.failureKind == RequestFailed::Unreachable)
        throw RequestFailed(RequestFailed::Unreachable,
                            QStringLiteral("%1 est injoignable (%2)").arg(service, reply.failure));
    throw RequestFailed(reply.failureKind, reply.failure);
}

// `tries` counts this busy answer too. With maxTries at 5, the first four answers lead to a wait
// and the fifth throws without waiting.
void WikimediaClient::waitWhileBusy(const QString &service, const Reply &reply, int tries)
{
    const QString busy = QStringLiteral("HTTP %1").arg(reply.status);
    if (tries >= m_settings.retry.maxTries)
        throw RequestFailed(
            RequestFailed::Busy,
            QStringLiteral("%1 est encore occupé après %2 essais (%3)").arg(service).arg(tries).arg(busy));
    const int ms = Wikimedia::retryDelayMs(reply.retryAfter, tries, m_settings.retry);
    if (onWait)
        onWait(service, busy, ms);
    wait(ms);
}

// Returns true when the request must be sent again, false when the answer holds no error. Errors
// other than maxlag go up as ApiFailure with their code, which is what lets askInLists() cut a
// list in halves.
bool WikimediaClient::waitedForLag(const QString &service, const QJsonObject &answer, const QByteArray &retryAfter,
                                   qint64 &lagWaitedMs)
{
    const std::optional<Wikimedia::ApiError> error = Wikimedia::apiError(answer);
    if (!error)
        return false;
    if (error->code != u"maxlag")
        throw Wikimedia::ApiFailure(error->code,
                                    QStringLiteral("erreur de %1 : %2 (%3)").arg(service, error->info, error->code));
    // Lagged: patience counts in time, not in tries.
    const int ms = Wikimedia::retryDelayMs(retryAfter, 1, m_settings.retry);
    // The failure count given above stays at 1, so the fallback delay does not double. With the
    // default policy and no Retry-After, each wait is 5,000 ms: the 240th brings the total to
    // exactly 1,200,000 ms and is allowed, the next one throws. The check precedes the wait, so
    // the patience is never overrun.
    if (lagWaitedMs + ms > m_settings.retry.maxlagPatienceMs)
        throw RequestFailed(RequestFailed::Busy, QStringLiteral("%1 est encore surchargé après %2 d'attente (maxlag)")
                                                     .arg(service, durationText(lagWaitedMs)));
    lagWaitedMs += ms;
    if (onWait)
        onWait(service, QString(), ms);
    wait(ms);
    return true;
}

// Gives the reason not to contact `url`, or an empty text. A literal address is judged directly; a
// name is refused as soon as one of its addresses is link-local, even if others are not.
QString WikimediaClient::addressRefusal(const QUrl &url)
{
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return QStringLiteral("adresse ni http ni https : %1").arg(url.toString().left(200));
    const QString host = url.host();
    const QString refused = QStringLiteral("adresse locale de lien refusée : %1").arg(host);
    if (QHostAddress address(host); !address.isNull())
        return isLinkLocal(address) ? refused : QString();
    // A name is looked up first (Qt keeps the answer for the connection); failing that, the connection
    // itself tells why.
    QEventLoop loop;
    QHostInfo found;
    bool done = false;
    // The loop is also the context object: once it is destroyed, a late lookup result is dropped
    // instead of writing to locals that are gone.
    QHostInfo::lookupHost(host, &loop, [&](const QHostInfo &info) {
        found = info;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(m_settings.deadlineMs, &loop, &QEventLoop::quit);
    m_loop = &loop;
    // A quit() sent before exec() has no effect, so both flags are tested first; otherwise the
    // loop would run on until the deadline.
    if (!done && !m_interrupted)
        loop.exec();
    m_loop = nullptr;
    for (const QHostAddress &address : found.addresses())
        if (isLinkLocal(address))
            return refused;
    return {};
}

WikimediaClient::Reply WikimediaClient::getOnce(const QUrl &url, qint64 maxBytes)
{
    Reply result;
    // When only the interruption applies, the failure stays empty; get() checks the flag before it
    // reads the reply.
    if (const QString refusal = addressRefusal(url); !refusal.isEmpty() || m_interrupted) {
        result.failure = refusal;
        result.failureKind = RequestFailed::Refused;
        return result;
    }
    const std::unique_ptr<QNetworkReply> reply = startGet(url);
    const Cut cut = receive(*reply, maxBytes, result.body);
    if (m_interrupted) {
        reply->abort();
        return result;
    }
    // Has to be handled before readEnd(): abort() leaves OperationCanceledError on the reply,
    // which would there be reported as a timeout and hide the real reason.
    if (!cut.why.isEmpty()) {
        result.failure = cut.why;
        result.failureKind = cut.kind;
        // Any kind but Unreachable means the server did send something, if only headers.
        if (cut.kind != RequestFailed::Unreachable)
            m_answered = true;
        return result;
    }
    readEnd(*reply, url, maxBytes, result);
    return result;
}

std::unique_ptr<QNetworkReply> WikimediaClient::startGet(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    request.setTransferTimeout(m_settings.timeoutMs);
    // Redirects are followed by getFollowing(), which looks at each hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager.get(request);
    // The manager is the reply's parent by default and would delete it too; detached, it belongs
    // to the unique_ptr alone.
    reply->setParent(nullptr);
    std::unique_ptr<QNetworkReply> owner(reply);
    // Qt buffers no more than this ahead of what is read here.
    reply->setReadBufferSize(256 << 10);
    return owner;
}

// Runs the loop until the reply finishes and fills `body` on the way. The returned Cut has an
// empty `why` unless the transfer was stopped here for its size or duration.
WikimediaClient::Cut WikimediaClient::receive(QNetworkReply &reply, qint64 maxBytes, QByteArray &body)
{
    QEventLoop loop;
    Cut cut;
    const auto fail = [&](RequestFailed::Kind kind, const QString &why) {
        // Keeps the first reason only, as abort() can itself set off more signals. It also makes
        // the reply emit finished(), which ends the loop.
        if (cut.why.isEmpty()) {
            cut.why = why;
            cut.kind = kind;
        }
        reply.abort();
    };
    // Refuses on the announced length before the body is read. Without a usable Content-Length,
    // the count made in readyRead decides.
    connect(&reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes)
            fail(RequestFailed::Broken, tooLargeText(maxBytes));
    });
    connect(&reply, &QNetworkReply::readyRead, &loop, [&] {
        // Reads at most one byte past the limit, enough to tell "full" from "too large": with a
        // limit of 10, a body of 10 passes and an 11th byte fails it.
        body += reply.read(maxBytes + 1 - body.size());
        if (body.size() > maxBytes)
            fail(RequestFailed::Broken, tooLargeText(maxBytes));
    });
    // Bounds the whole transfer. The transfer timeout set in startGet() starts again whenever
    // bytes move, so a slow trickle would never trip it.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        // A status already received proves that the server was reached, so the late answer is
        // broken rather than the service unreachable.
        const bool answering = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        fail(answering ? RequestFailed::Broken : RequestFailed::Unreachable,
             QStringLiteral("pas de réponse complète en %1").arg(durationText(m_settings.deadlineMs)));
    });
    connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_settings.deadlineMs);
    m_loop = &loop;
    if (!m_interrupted && !reply.isFinished())
        loop.exec();
    m_loop = nullptr;
    deadline.stop();
    return cut;
}

void WikimediaClient::readEnd(QNetworkReply &reply, const QUrl &url, qint64 maxBytes, Reply &result)
{
    // An absent attribute converts to 0, which stands below for "no HTTP answer at all".
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (result.status >= 300 && result.status < 400)
        result.location = url.resolved(QUrl::fromEncoded(reply.rawHeader("Location"), QUrl::StrictMode));
    result.retryAfter = reply.rawHeader("Retry-After");
    // Takes what was still buffered when the reply finished, under the same one-byte-over limit as
    // receive().
    result.body += reply.read(maxBytes + 1 - result.body.size());
    if (result.body.size() > maxBytes) {
        result.failure = tooLargeText(maxBytes);
        return;
    }
    const QNetworkReply::NetworkError error = reply.error();
    // Qt also sets an error for statuses of 400 and above, though the answer is whole: a 404
    // passes through here and get() judges it by its status. A 200 with an error is a transfer
    // that broke midway.
    if (result.status == 0 || (error != QNetworkReply::NoError && result.status < 400)) {
        // No status, or a status and then a broken transfer.
        result.failure = networkReason(error);
        result.failureKind =
            result.status == 0 && isUnreachable(error) ? RequestFailed::Unreachable : RequestFailed::Broken;
        if (result.status != 0 || error == QNetworkReply::RemoteHostClosedError)
            result.failure = QStringLiteral("réponse coupée avant la fin (%1)").arg(networkReason(error));
        return;
    }
    m_answered = true;
}

// Returns the first reply that is not a redirect, or the redirect itself with a failure filled in
// when it may not be followed.
WikimediaClient::Reply WikimediaClient::getFollowing(const QUrl &url, qint64 maxBytes)
{
    QUrl at = url;
    for (int hops = 0;; ++hops) {
        Reply reply = getOnce(at, maxBytes);
        if (!reply.failure.isEmpty() || reply.status < 300 || reply.status >= 400 || m_interrupted)
            return reply;
        reply.failureKind = RequestFailed::Refused;
        // `hops` counts the redirects already followed: with maxRedirects at 3, the fourth
        // redirect answer fails and the text says 4. The address check comes last, as it may need
        // a name lookup.
        if (hops >= m_settings.maxRedirects)
            reply.failure = QStringLiteral("trop de redirections (%1)").arg(hops + 1);
        else if (!reply.location.isValid() || reply.location.isEmpty())
            reply.failure = QStringLiteral("redirection sans adresse valable (HTTP %1)").arg(reply.status);
        else if (const QString refusal = addressRefusal(reply.location); !refusal.isEmpty())
            reply.failure = QStringLiteral("redirection refusée : %1").arg(refusal);
        if (!reply.failure.isEmpty())
            return reply;
        at = reply.location;
    }
}

// Sleeps while events are still processed, so interrupt() can cut the delay short; it then throws
// instead of returning, and the caller does not send another request.
void WikimediaClient::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    m_loop = &loop;
    if (!m_interrupted)
        loop.exec();
    m_loop = nullptr;
    throwIfInterrupted();
}
