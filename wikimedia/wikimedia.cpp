#include "wikimedia.h"

#include "lcl/error.h"
#include "wikimedia/html.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

namespace Wikimedia {

namespace {

Error unexpected(const QString &what)
{
    return Error(QStringLiteral("réponse inattendue du service (%1)").arg(what));
}

QString text(const QJsonValue &value)
{
    // extmetadata values are mostly strings, sometimes numbers.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// The values of a property's statements, preferred ones first, deprecated ones and "no value" left out.
QList<QJsonValue> rankedValues(const QJsonObject &claims, const QString &property)
{
    QList<QJsonValue> preferred, normal;
    for (const QJsonValue &statement : claims.value(property).toArray()) {
        const QJsonObject object = statement.toObject();
        const QString rank = object.value(QStringLiteral("rank")).toString(QStringLiteral("normal"));
        const QJsonObject snak = object.value(QStringLiteral("mainsnak")).toObject();
        if (rank == u"deprecated" || snak.value(QStringLiteral("snaktype")).toString() != u"value")
            continue;
        (rank == u"preferred" ? preferred : normal)
            .append(snak.value(QStringLiteral("datavalue")).toObject().value(QStringLiteral("value")));
    }
    return preferred + normal;
}

// The items or strings a property's statements give, best rank first.
QStringList statementValues(const QJsonObject &claims, const QString &property)
{
    QStringList values;
    for (const QJsonValue &value : rankedValues(claims, property)) {
        QString item;
        if (value.isString()) {
            item = value.toString();
        } else if (value.isObject()) {
            const QJsonObject entity = value.toObject();
            item = entity.value(QStringLiteral("id")).toString();
            if (item.isEmpty() && entity.contains(QStringLiteral("numeric-id")))
                item = QStringLiteral("Q%1").arg(entity.value(QStringLiteral("numeric-id")).toInteger());
        }
        if (!item.isEmpty())
            values.append(item);
    }
    return values;
}

// The first coordinate on the Earth among a property's statements, best rank first; other globes and
// places out of range left out.
std::optional<GeoPoint> earthPlace(const QJsonObject &claims, const QString &property)
{
    for (const QJsonValue &statement : rankedValues(claims, property)) {
        const QJsonObject value = statement.toObject();
        if (value.value(QStringLiteral("globe")).toString() != QLatin1String(EarthGlobe))
            continue;
        const QJsonValue latitude = value.value(QStringLiteral("latitude"));
        const QJsonValue longitude = value.value(QStringLiteral("longitude"));
        if (!latitude.isDouble() || !longitude.isDouble())
            continue;
        const GeoPoint place{latitude.toDouble(), longitude.toDouble()};
        if (place.isValid())
            return place;
    }
    return std::nullopt;
}

// The value of a "language": {"language": …, "value": …} map.
QString frenchValue(const QJsonObject &entity, const char *key)
{
    return entity.value(QLatin1String(key))
        .toObject()
        .value(QStringLiteral("fr"))
        .toObject()
        .value(QStringLiteral("value"))
        .toString();
}

} // namespace

QByteArray encodeQuery(const Parameters &parameters)
{
    QByteArray query;
    for (const auto &[name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

QStringList batches(const QStringList &values, qsizetype count)
{
    QStringList lists;
    qsizetype inList = 0, bytes = 0;
    for (const QString &value : values) {
        const qsizetype size = QUrl::toPercentEncoding(value).size() + 3; // and its encoded "|"
        if (inList == 0 || inList >= count || bytes + size > MaxBatchBytes) {
            lists.append(value);
            inList = 1;
            bytes = size;
            continue;
        }
        lists.last() += u'|' + value;
        ++inList;
        bytes += size;
    }
    return lists;
}

bool isFileName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[#<>\\[\\]|{}\\x00-\\x1f\\x7f]"));
    return !name.trimmed().isEmpty() && !forbidden.match(name).hasMatch();
}

QByteArray userAgent(const QString &version)
{
    return QStringLiteral("tourelix-photos/%1 (%2)").arg(version, QLatin1String(ProjectAddress)).toUtf8();
}

QString countryItem(QByteArrayView country)
{
    if (country == "L")
        return QStringLiteral("Q32");
    if (country == "B")
        return QStringLiteral("Q31");
    if (country == "NL")
        return QStringLiteral("Q55");
    if (country == "F")
        return QStringLiteral("Q142");
    return {};
}

Choice chooseCandidate(const QList<Candidate> &inSearchOrder, const QString &name, const QString &country)
{
    Choice choice;
    QList<Candidate> kept, inCountry;
    for (const Candidate &candidate : inSearchOrder) {
        if (country.isEmpty() || !candidate.countries.contains(country))
            continue;
        inCountry.append(candidate);
        if (!candidate.image.isEmpty())
            kept.append(candidate);
    }
    const auto best = [&name](const QList<Candidate> &among) {
        const auto named = std::find_if(among.cbegin(), among.cend(),
                                        [&name](const Candidate &candidate) { return candidate.frenchLabel == name; });
        return named != among.cend() ? *named : among.first();
    };
    if (kept.isEmpty()) {
        choice.reason = inCountry.isEmpty() ? NoCandidate::InCountry : NoCandidate::Image;
        if (!inCountry.isEmpty())
            choice.described = best(inCountry);
        return choice;
    }
    choice.chosen = choice.described = best(kept);
    return choice;
}

QJsonObject parseAnswer(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("réponse illisible du service (JSON invalide à l'octet %1 : %2)")
                        .arg(error.offset)
                        .arg(error.errorString()));
    if (!document.isObject())
        throw unexpected(QStringLiteral("pas un objet JSON"));
    return document.object();
}

std::optional<ApiError> apiError(const QJsonObject &answer)
{
    const QJsonValue error = answer.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QJsonObject object = error.toObject();
        return ApiError{object.value(QStringLiteral("code")).toString(),
                        object.value(QStringLiteral("info")).toString()};
    }
    // errorformat=plaintext or wikitext give "text" ("*" in formatversion 1), html "html", raw a message
    // key, none only the code.
    const QJsonArray errors = answer.value(QStringLiteral("errors")).toArray();
    if (errors.isEmpty())
        return std::nullopt;
    const QJsonObject first = errors.first().toObject();
    ApiError read{first.value(QStringLiteral("code")).toString(), {}};
    for (const char *key : {"text", "*", "html", "key"}) {
        const QJsonValue value = first.value(QLatin1String(key));
        if (!value.isString())
            continue;
        read.info = qstrcmp(key, "html") == 0 ? htmlToPlainText(value.toString()) : value.toString();
        break;
    }
    if (read.code.isEmpty() && read.info.isEmpty())
        read.code = QStringLiteral("?");
    return read;
}

bool ApiFailure::mayConcernOneValue() const
{
    return m_code == u"no-such-entity" || m_code.startsWith(u"internal_api_error");
}

namespace {

void askList(const QStringList &values, bool alone, const QString &what, const AskValues &ask, const FailValue &fail)
{
    QStringList leftOut;
    try {
        leftOut = ask(values);
    } catch (const ApiFailure &e) {
        if (values.size() == 1 || !e.mayConcernOneValue()) {
            for (const QString &value : values)
                fail(value, e.message());
            return;
        }
        const qsizetype half = values.size() / 2;
        askList(values.first(half), false, what, ask, fail);
        askList(values.sliced(half), false, what, ask, fail);
        return;
    }
    for (const QString &value : std::as_const(leftOut)) {
        if (!values.contains(value))
            continue;
        if (alone)
            fail(value, unexpected(QStringLiteral("%1 sans « %2 »").arg(what, value)).message());
        else
            askList({value}, true, what, ask, fail);
    }
}

} // namespace

void askInLists(const QStringList &values, qsizetype count, const QString &what, const AskValues &ask,
                const FailValue &fail)
{
    for (const QString &list : batches(values, count))
        askList(list.split(u'|'), false, what, ask, fail);
}

QStringList searchIds(const QJsonObject &answer, qsizetype limit)
{
    const QJsonValue search = answer.value(QStringLiteral("search"));
    if (!search.isArray())
        throw unexpected(QStringLiteral("wbsearchentities sans liste « search »"));
    static const QRegularExpression item(QStringLiteral("^Q[1-9][0-9]{0,11}$"));
    QStringList ids;
    for (const QJsonValue &hit : search.toArray()) {
        if (ids.size() >= limit)
            break;
        const QString id = hit.toObject().value(QStringLiteral("id")).toString();
        if (id.isEmpty())
            throw unexpected(QStringLiteral("wbsearchentities, résultat sans « id »"));
        if (!item.match(id).hasMatch())
            throw unexpected(QStringLiteral("wbsearchentities, « %1 » n'est pas un élément").arg(id.left(40)));
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QList<Candidate> candidates(const QJsonObject &answer, const QStringList &ids, QStringList *leftOut)
{
    const QJsonValue entities = answer.value(QStringLiteral("entities"));
    if (!entities.isObject())
        throw unexpected(QStringLiteral("wbgetentities sans « entities »"));
    const QJsonObject all = entities.toObject();
    // A redirected id is answered under its target's id, the redirect written in the entity.
    QHash<QString, QString> redirected;
    for (auto entry = all.constBegin(); entry != all.constEnd(); ++entry) {
        const QJsonObject redirect = entry.value().toObject().value(QStringLiteral("redirects")).toObject();
        const QString from = redirect.value(QStringLiteral("from")).toString();
        if (!from.isEmpty() && redirect.value(QStringLiteral("to")).toString() == entry.key())
            redirected.insert(from, entry.key());
    }
    QList<Candidate> result;
    for (const QString &asked : ids) {
        const QString id = all.contains(asked) ? asked : redirected.value(asked);
        if (id.isEmpty()) {
            if (leftOut)
                leftOut->append(asked);
            continue;
        }
        const QJsonObject entity = all.value(id).toObject();
        if (entity.isEmpty() || entity.contains(QStringLiteral("missing")))
            continue;
        const QJsonObject claims = entity.value(QStringLiteral("claims")).toObject();
        Candidate candidate;
        candidate.id = id;
        candidate.asked = asked;
        candidate.frenchLabel = frenchValue(entity, "labels");
        candidate.countries = statementValues(claims, QStringLiteral("P17"));
        candidate.image = statementValues(claims, QStringLiteral("P18")).value(0);
        candidate.place = earthPlace(claims, QStringLiteral("P625"));
        candidate.description = frenchValue(entity, "descriptions");
        const QJsonObject article =
            entity.value(QStringLiteral("sitelinks")).toObject().value(QStringLiteral("frwiki")).toObject();
        // Its address is never taken from the answer: a card builds it from the title.
        candidate.articleTitle = article.value(QStringLiteral("title")).toString();
        result.append(candidate);
    }
    return result;
}

Parameters entityParameters()
{
    return {{QStringLiteral("props"), QStringLiteral("claims|labels|descriptions|sitelinks")},
            {QStringLiteral("languages"), QStringLiteral("fr")},
            {QStringLiteral("sitefilter"), QStringLiteral("frwiki")}};
}

namespace {

// The pages of a query answer (a list in formatversion 2, an object keyed by page id in 1). Throws Error
// when there are none.
QJsonArray queryPages(const QJsonObject &query, const QString &module)
{
    const QJsonValue pagesValue = query.value(QStringLiteral("pages"));
    if (pagesValue.isArray())
        return pagesValue.toArray();
    if (!pagesValue.isObject())
        throw unexpected(QStringLiteral("%1 sans « query.pages »").arg(module));
    QJsonArray pages;
    const QJsonObject byId = pagesValue.toObject();
    for (auto page = byId.begin(); page != byId.end(); ++page)
        pages.append(page.value());
    return pages;
}

// `from` → `to` of a query's `normalized` or `redirects` list.
QHash<QString, QString> titleMap(const QJsonObject &query, const char *key)
{
    QHash<QString, QString> map;
    for (const QJsonValue &entry : query.value(QLatin1String(key)).toArray()) {
        const QJsonObject object = entry.toObject();
        map.insert(object.value(QStringLiteral("from")).toString(), object.value(QStringLiteral("to")).toString());
    }
    return map;
}

// Each page of an answer by its title; the first of two pages with one title wins.
QHash<QString, QJsonObject> pagesByTitle(const QJsonArray &pages)
{
    QHash<QString, QJsonObject> byTitle;
    for (const QJsonValue &page : pages) {
        const QString title = page.toObject().value(QStringLiteral("title")).toString();
        if (!title.isEmpty() && !byTitle.contains(title))
            byTitle.insert(title, page.toObject());
    }
    return byTitle;
}

} // namespace

namespace {

// An extract as plain text: one sent as HTML (by a wiki that ignores explaintext) begins with a tag, as no
// plain text does.
QString introductionText(const QString &extract)
{
    const QString start = extract.trimmed().left(2);
    if (start.size() < 2 || start[0] != u'<' || !(start[1].isLetter() || start[1] == u'!'))
        return extract;
    return htmlToPlainText(extract);
}

} // namespace

QHash<QString, QString> extracts(const QJsonObject &answer, const QStringList &titles, QStringList *leftOut)
{
    const QJsonObject query = answer.value(QStringLiteral("query")).toObject();
    const QJsonArray pages = queryPages(query, QStringLiteral("extracts"));
    const QHash<QString, QJsonObject> byTitle = pagesByTitle(pages);
    const QHash<QString, QString> normalized = titleMap(query, "normalized");
    const QHash<QString, QString> redirects = titleMap(query, "redirects");
    QHash<QString, QString> result;
    for (const QString &title : titles) {
        const QString named = normalized.value(title, title);
        const auto page = byTitle.constFind(redirects.value(named, named));
        if (page != byTitle.cend() &&
            (page->contains(QStringLiteral("missing")) || page->contains(QStringLiteral("invalid")))) {
            result.insert(title, QString());
            continue;
        }
        const QJsonValue extract = page == byTitle.cend() ? QJsonValue() : page->value(QStringLiteral("extract"));
        if (extract.isString())
            result.insert(title, introductionText(extract.toString()));
        else if (leftOut)
            leftOut->append(title);
    }
    return result;
}

Parameters extractsContinuation(const QJsonObject &answer)
{
    const QJsonObject next = answer.value(QStringLiteral("continue")).toObject();
    const QJsonValue from = next.value(QStringLiteral("excontinue"));
    if (!from.isDouble() && !from.isString())
        return {};
    // Only these two: any other name would change the request.
    Parameters parameters{
        {QStringLiteral("excontinue"), from.isDouble() ? QString::number(from.toInteger()) : from.toString()}};
    if (next.value(QStringLiteral("continue")).isString())
        parameters.append({QStringLiteral("continue"), next.value(QStringLiteral("continue")).toString()});
    return parameters;
}

namespace {

// Whether a page of an imageinfo answer describes its file, or says that there is none.
bool isDescribed(const QJsonObject &page)
{
    // A missing or invalid title, or a page without a file, has no versions and an empty repository; a page
    // past the point where a long answer was cut has neither.
    const QJsonValue repository = page.value(QStringLiteral("imagerepository"));
    return !page.value(QStringLiteral("imageinfo")).toArray().isEmpty() || page.contains(QStringLiteral("missing")) ||
           page.contains(QStringLiteral("invalid")) || (repository.isString() && repository.toString().isEmpty());
}

// A page of an imageinfo answer that isDescribed(). Throws Error on an unexpected shape.
ImageInfo pageInfo(const QJsonObject &page)
{
    ImageInfo info;
    const QJsonArray versions = page.value(QStringLiteral("imageinfo")).toArray();
    // A file of a shared repository is "missing" as a local page, and described all the same.
    if (versions.isEmpty()) {
        info.missing = true;
        return info;
    }
    const QJsonObject version = versions.first().toObject();
    const QString thumb = version.value(QStringLiteral("thumburl")).toString();
    info.thumbUrl = QUrl(thumb.isEmpty() ? version.value(QStringLiteral("url")).toString() : thumb);
    info.thumbSize = thumb.isEmpty() ? QSize(version.value(QStringLiteral("width")).toInt(),
                                             version.value(QStringLiteral("height")).toInt())
                                     : QSize(version.value(QStringLiteral("thumbwidth")).toInt(),
                                             version.value(QStringLiteral("thumbheight")).toInt());
    info.mime = version.value(QStringLiteral("mime")).toString();
    info.filePage = QUrl(version.value(QStringLiteral("descriptionurl")).toString());
    const QJsonObject meta = version.value(QStringLiteral("extmetadata")).toObject();
    const auto field = [&meta](const char *name) {
        return text(meta.value(QLatin1String(name)).toObject().value(QStringLiteral("value")));
    };
    info.artist = field("Artist");
    info.licenceShortName = field("LicenseShortName");
    info.licenceUrl = field("LicenseUrl");
    if (info.thumbUrl.isEmpty())
        throw unexpected(QStringLiteral("imageinfo sans adresse de l'image"));
    return info;
}

} // namespace

QHash<QString, FileInfo> imageInfos(const QJsonObject &answer, const QStringList &titles)
{
    const QJsonObject query = answer.value(QStringLiteral("query")).toObject();
    const QJsonArray pages = queryPages(query, QStringLiteral("imageinfo"));
    const QHash<QString, QJsonObject> byTitle = pagesByTitle(pages);
    const QHash<QString, QString> normalized = titleMap(query, "normalized");

    QHash<QString, FileInfo> result;
    for (const QString &title : titles) {
        FileInfo &file = result[title];
        const auto page = byTitle.constFind(normalized.value(title, title));
        if (page == byTitle.cend() || !isDescribed(*page)) {
            file.error = unexpected(QStringLiteral("imageinfo sans « %1 »").arg(title)).message();
            file.leftOut = true;
            continue;
        }
        try {
            file.info = pageInfo(*page);
        } catch (const Error &e) {
            file.error = e.message();
        }
    }
    return result;
}

Parameters imageInfoContinuation(const QJsonObject &answer)
{
    const QJsonObject next = answer.value(QStringLiteral("continue")).toObject();
    if (!next.value(QStringLiteral("iicontinue")).isString())
        return {};
    // Only these two: any other name would change the request, its titles for one.
    Parameters parameters{{QStringLiteral("iicontinue"), next.value(QStringLiteral("iicontinue")).toString()}};
    if (next.value(QStringLiteral("continue")).isString())
        parameters.append({QStringLiteral("continue"), next.value(QStringLiteral("continue")).toString()});
    return parameters;
}

int retryDelayMs(QByteArrayView retryAfter, int failedTries, const RetryPolicy &policy, const QDateTime &now)
{
    const QString value = QString::fromLatin1(retryAfter).trimmed();
    std::optional<qint64> ms;
    static const QRegularExpression seconds(QStringLiteral("^\\d{1,9}$"));
    if (seconds.match(value).hasMatch()) {
        ms = value.toLongLong() * 1000;
    } else if (!value.isEmpty()) {
        // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT" (English names, as Qt reads them here).
        QDateTime when = QDateTime::fromString(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        when.setTimeSpec(Qt::UTC);
        if (when.isValid())
            ms = now.msecsTo(when);
    }
    if (ms)
        return int(std::clamp<qint64>(*ms, 1000, policy.maxWaitMs));
    qint64 backoff = policy.firstBackoffMs;
    for (int i = 1; i < failedTries && backoff < policy.maxWaitMs; ++i)
        backoff *= 2;
    return int(std::min<qint64>(backoff, policy.maxWaitMs));
}

QUrl webUrl(const QString &text, const QUrl &base)
{
    if (text.trimmed().isEmpty())
        return {};
    const QUrl url = base.resolved(QUrl(text));
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return {};
    return url;
}

} // namespace Wikimedia
