#pragma once

#include "geo/geopoint.h"
#include "lcl/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// What the command reads from the MediaWiki Action API of Wikidata and Wikimedia Commons, as plain
// values, and the rules it applies to them. No network here: the client is in wikimediaclient.h.
namespace Wikimedia {

inline constexpr char WikidataApi[] = "https://www.wikidata.org/w/api.php";
inline constexpr char CommonsApi[] = "https://commons.wikimedia.org/w/api.php";
inline constexpr char WikipediaApi[] = "https://fr.wikipedia.org/w/api.php";
// The globe of a coordinate on the Earth, as Wikidata writes it (the Moon or Mars have their own).
inline constexpr char EarthGlobe[] = "http://www.wikidata.org/entity/Q2";
// Where the service's operators can reach whoever runs the command, as its User-Agent policy asks.
inline constexpr char ProjectAddress[] = "https://github.com/tourelix/tourelix";

// The endpoints a download asks: the public ones unless a command line names others.
struct Services
{
    QUrl wikidataApi = QUrl(QString::fromLatin1(WikidataApi));
    QUrl commonsApi = QUrl(QString::fromLatin1(CommonsApi));
    QUrl wikipediaApi = QUrl(QString::fromLatin1(WikipediaApi)); // French Wikipedia, for introductions
};

// "tourelix-photos/1.0.1 (https://github.com/tourelix/tourelix)".
QByteArray userAgent(const QString &version);

// Most values one `ids` or `titles` parameter takes (more needs the bot right).
inline constexpr int MaxBatch = 50;
// Most introductions one TextExtracts answer gives (exintro); the others come through `continue`.
inline constexpr int MaxExtracts = 20;
// Most items one search gives.
inline constexpr int SearchLimit = 7;

// Most bytes the values of one `ids` or `titles` parameter take once encoded: long French file names
// would otherwise make a URL longer than the servers read.
inline constexpr qsizetype MaxBatchBytes = 4000;

// The parameters of an API call, in order.
using Parameters = QList<std::pair<QString, QString>>;

// A query string in which every character but the unreserved ones is percent-encoded: PHP reads "+"
// as a space, and "&", "=", "#" or "%" in a file name would cut or change the value.
QByteArray encodeQuery(const Parameters &parameters);

// `values` cut, in order, into `|`-separated lists of at most `count` values and, unless one value is
// longer alone, MaxBatchBytes once encoded.
QStringList batches(const QStringList &values, qsizetype count);

// Whether `name` can be a Commons file name as one of the `|`-separated titles: none of the
// characters titles never hold, no control character, not empty.
bool isFileName(const QString &name);

// The Wikidata item of a catalogue country code ("L" → "Q32"), or empty for none.
QString countryItem(QByteArrayView country);

// A Wikidata item found for a castle name, with what the choice needs.
struct Candidate
{
    QString id;                    // "Q…", the item's own: a redirected id's target
    QString asked;                 // the id asked for (`id`, or one redirected to it)
    QString frenchLabel;           // empty when it has none
    QStringList countries;         // items of its country statements (P17), deprecated ones left out
    QString image;                 // its image (P18), a Commons file name; empty when it has none
    std::optional<GeoPoint> place; // its coordinate location (P625) on the Earth, best rank first
    QString description;           // French, plain text; empty when it has none
    QString articleTitle;          // of its French Wikipedia article (frwiki sitelink), or empty
};

// Why no candidate was kept, in the order the rule looks at them.
enum class NoCandidate { InCountry, Image };

struct Choice
{
    std::optional<Candidate> chosen;
    NoCandidate reason = NoCandidate::InCountry; // when nothing is chosen
    // The item that describes the castle, image or not: the chosen one, or else among those of its
    // country the one named exactly, then the first in search order; none when none is in its country.
    std::optional<Candidate> described;
};

// The rule: keep candidates of the castle's country that have an image; among them prefer the one
// whose French label is the castle's name exactly, then the first in search order.
Choice chooseCandidate(const QList<Candidate> &inSearchOrder, const QString &name, const QString &country);

// A Commons file as imageinfo describes it.
struct ImageInfo
{
    bool missing = false; // no such file
    QUrl thumbUrl;        // the file scaled to fit the requested frame (the file itself when smaller)
    QSize thumbSize;
    QString mime; // of the file
    QUrl filePage;
    QString artist; // HTML
    QString licenceShortName;
    QString licenceUrl;
};

// An API answer's JSON object. Throws Error when the bytes are not a JSON object.
QJsonObject parseAnswer(QByteArrayView bytes);

// The code and text of an API error answer, if it is one: {"error": {"code": "maxlag", "info": …}}, or the
// list form an `errorformat` asks for, {"errors": [{"code": "maxlag", "text": …}, …]} (its first error;
// "html" is made plain text, "raw" gives its message key).
struct ApiError
{
    QString code;
    QString info;
};
std::optional<ApiError> apiError(const QJsonObject &answer);

// An error answer of the API: the service read the request and refused what it asked.
class ApiFailure : public Error
{
public:
    ApiFailure(const QString &code, const QString &message) : Error(message), m_code(code) {}
    const QString &code() const { return m_code; }
    // Whether the error may be that of one value asked, and the others be served without it: an entity
    // Wikibase cannot serve (internal_api_error_…) or rejects (no-such-entity), a page that breaks imageinfo.
    bool mayConcernOneValue() const;

private:
    QString m_code;
};

// Asks for `values` in lists of at most `count` (as batches() cuts them) through `ask`, which returns the
// values its answer said nothing of. A list refused by an error that may be one value's (ApiFailure) is
// cut in halves, asked again, until the value stands alone: only it fails, with the service's words. A
// value an answer leaves out is asked again alone; left out again, it fails ("réponse inattendue du
// service (`what` sans « value »)"). Any other exception of `ask` goes up as it is.
using AskValues = std::function<QStringList(const QStringList &values)>;
using FailValue = std::function<void(const QString &value, const QString &why)>;
void askInLists(const QStringList &values, qsizetype count, const QString &what, const AskValues &ask,
                const FailValue &fail);

// The first `limit` item ids of a wbsearchentities answer, each once, in search order. Throws Error on
// an unexpected shape, or an id that is no item's ("Q" and digits).
QStringList searchIds(const QJsonObject &answer, qsizetype limit);

// The candidates of a wbgetentities answer, in the order of `ids` (missing items left out; a redirected
// id gives the item it leads to). The ids the answer says nothing of go to `leftOut`. Throws Error on an
// unexpected shape.
QList<Candidate> candidates(const QJsonObject &answer, const QStringList &ids, QStringList *leftOut = nullptr);

// The wbgetentities parameters besides `ids`: the claims, French label and description, and the frwiki
// sitelink (its title: the card builds the address).
Parameters entityParameters();

// The introductions (plain text; one sent as HTML, beginning with a tag, made so by htmlToPlainText())
// a query+extracts answer gives for `titles` (formatversion 2, or 1), found through its `normalized` and `redirects`
// titles: a missing page gets an empty one. The titles it says nothing of yet (past its limit, given by a continuation)
// go to `leftOut`. Throws Error when the answer has no pages at all.
QHash<QString, QString> extracts(const QJsonObject &answer, const QStringList &titles, QStringList *leftOut);

// The parameters that ask for the rest of a query+extracts answer cut short (`excontinue`), or none.
Parameters extractsContinuation(const QJsonObject &answer);

// One title asked of imageinfo: the file as described, or why the answer says nothing usable of it.
struct FileInfo
{
    ImageInfo info;
    QString error; // empty when `info` holds
    // The answer says nothing of it: not listed, or listed without a description and not as missing (a
    // page whose description a continuation gives).
    bool leftOut = false;
};

// Each of `titles` as a query+imageinfo answer describes it (formatversion 2, or 1), found through the
// answer's `normalized` titles. A page with a description is there, even when marked "missing": a file
// of a shared repository, as a wiki that uses Commons describes it. Throws Error when the answer has no
// pages at all; a title the answer leaves out or describes in an unexpected shape gets its own error.
QHash<QString, FileInfo> imageInfos(const QJsonObject &answer, const QStringList &titles);

// The parameters that ask for the rest of a query+imageinfo answer cut short (its `continue` holds
// `iicontinue`), or none. A `continue` that only pages through the older versions of one file (`iistart`)
// is not followed: the latest version is the one wanted.
Parameters imageInfoContinuation(const QJsonObject &answer);

// How long to wait before trying again and how often to try.
struct RetryPolicy
{
    int maxTries = 5;          // of one request, the first included
    int firstBackoffMs = 5000; // without Retry-After: 5 s, then 10 s, 20 s…
    int maxWaitMs = 120'000;   // no single wait is longer
    // A lagged cluster (maxlag) is waited out as Retry-After says, try after try, this long at most in
    // all for one request: Wikidata's lag episodes last minutes.
    int maxlagPatienceMs = 20 * 60'000;
};

// The wait before try `failedTries + 1`, after `failedTries` busy answers, the last one carrying
// `retryAfter` (seconds, or an HTTP date; empty when absent). Retry-After is followed when it makes
// sense, at least one second and at most the policy's longest wait; otherwise the backoff doubles.
int retryDelayMs(QByteArrayView retryAfter, int failedTries, const RetryPolicy &policy,
                 const QDateTime &now = QDateTime::currentDateTimeUtc());

// Resolves a URL from an answer ("//upload.wikimedia.org/…" included) against the API that gave it;
// empty for empty text, and unless the result is http or https.
QUrl webUrl(const QString &text, const QUrl &base);

} // namespace Wikimedia
