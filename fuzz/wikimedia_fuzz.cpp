// libFuzzer target for reading the Wikimedia services' answers: the input is an answer's body, read as
// each kind of answer the command asks for (search, items with their places, descriptions and articles,
// image information and its continuation, introductions and theirs, an API error in either form); the same bytes, as
// text, also go through the query encoding, the batching of values, asking for them in lists, and the licence rule with
// its address.
#include "lcl/error.h"
#include "wikimedia/article.h"
#include "wikimedia/licence.h"
#include "wikimedia/wikimedia.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what, QByteArrayView input)
{
    if (ok)
        return;
    std::fprintf(stderr, "wikimedia_fuzz: %s (input of %lld bytes)\n", what, static_cast<long long>(input.size()));
    std::abort();
}

// The ids and titles asked: a few fixed ones, and whatever keys the answer itself holds, so that its
// entities and pages are looked up.
QStringList keysOf(const QJsonObject &object, const QString &prefix)
{
    QStringList keys;
    for (auto entry = object.constBegin(); entry != object.constEnd() && keys.size() < 60; ++entry)
        keys.append(prefix + entry.key());
    return keys;
}

void checkAnswer(QByteArrayView input)
{
    QJsonObject answer;
    try {
        answer = Wikimedia::parseAnswer(input);
    } catch (const Error &) {
        return;
    }
    // An error of any shape is still an error: the caller names it, code or none.
    if (const std::optional<Wikimedia::ApiError> error = Wikimedia::apiError(answer))
        check(answer.contains(QStringLiteral("error")) || answer.contains(QStringLiteral("errors")),
              "an error read where there is none", input);

    // A continuation only ever continues: it never names another parameter.
    for (const auto &[name, value] : Wikimedia::imageInfoContinuation(answer))
        check(name == u"iicontinue" || name == u"continue", "a continuation that changes the request", input);

    static const QRegularExpression itemId(QStringLiteral("^Q[0-9]+$"));
    try {
        const QStringList ids = Wikimedia::searchIds(answer, Wikimedia::SearchLimit);
        check(ids.size() <= Wikimedia::SearchLimit, "more search ids than the limit", input);
        check(QSet<QString>(ids.cbegin(), ids.cend()).size() == ids.size(), "a search id twice", input);
        for (const QString &id : ids)
            check(itemId.match(id).hasMatch(), "a search id that is no item's", input);
    } catch (const Error &) {
    }

    QStringList ids{QStringLiteral("Q1"), QStringLiteral("Q42")};
    ids += keysOf(answer.value(QStringLiteral("entities")).toObject(), QString());
    try {
        QStringList leftOut;
        const QList<Wikimedia::Candidate> found = Wikimedia::candidates(answer, ids, &leftOut);
        check(found.size() + leftOut.size() <= ids.size(), "more candidates than ids", input);
        for (const Wikimedia::Candidate &candidate : found) {
            check(ids.contains(candidate.asked) && !leftOut.contains(candidate.asked),
                  "a candidate for an id not asked, or left out", input);
            check(!candidate.place || candidate.place->isValid(), "a place off the Earth", input);
            const QString article = Wikimedia::articleAddress(candidate.articleTitle);
            check(article.isEmpty() ||
                      Wikimedia::articleTitle(article) == QString(candidate.articleTitle).replace(u'_', u' '),
                  "an article's link that does not read back as its title", input);
        }
    } catch (const Error &) {
    }

    QStringList titles{QStringLiteral("File:A.jpg"), QStringLiteral("File:Castle + tower.jpg")};
    const QJsonObject query = answer.value(QStringLiteral("query")).toObject();
    titles += keysOf(query.value(QStringLiteral("pages")).toObject(), QStringLiteral("File:"));
    try {
        const QHash<QString, Wikimedia::FileInfo> files = Wikimedia::imageInfos(answer, titles);
        for (const QString &title : std::as_const(titles)) {
            check(files.contains(title), "a title asked and not answered", input);
            const Wikimedia::FileInfo file = files.value(title);
            check(!file.leftOut || !file.error.isEmpty(), "a title left out without a word", input);
        }
    } catch (const Error &) {
    }
}

void checkExtracts(QByteArrayView input)
{
    QJsonObject answer;
    try {
        answer = Wikimedia::parseAnswer(input);
    } catch (const Error &) {
        return;
    }
    for (const auto &[name, value] : Wikimedia::extractsContinuation(answer))
        check(name == u"excontinue" || name == u"continue", "a continuation that changes the request", input);
    QStringList titles{QStringLiteral("Château de Vianden"), QStringLiteral("Vianden")};
    const QJsonObject query = answer.value(QStringLiteral("query")).toObject();
    titles += keysOf(query.value(QStringLiteral("pages")).toObject(), QString());
    try {
        QStringList leftOut;
        const QHash<QString, QString> found = Wikimedia::extracts(answer, titles, &leftOut);
        for (const QString &title : std::as_const(titles))
            check(found.contains(title) != leftOut.contains(title), "a title both given and left out, or neither",
                  input);
    } catch (const Error &) {
    }
}

void checkValues(QByteArrayView input)
{
    const QString text = QString::fromUtf8(input.first(std::min<qsizetype>(input.size(), 4096)));
    const QByteArray query = Wikimedia::encodeQuery({{QStringLiteral("titles"), text}});
    static const QRegularExpression unreserved(QStringLiteral("^titles=[A-Za-z0-9._~%-]*$"));
    check(unreserved.match(QString::fromLatin1(query)).hasMatch(), "a reserved character left in a query", input);

    const QStringList values = text.split(u'|');
    const QStringList lists = Wikimedia::batches(values, Wikimedia::MaxBatch);
    qsizetype count = 0;
    for (const QString &list : lists) {
        const qsizetype inList = list.split(u'|').size();
        check(inList <= Wikimedia::MaxBatch, "a list longer than a batch", input);
        count += inList;
    }
    check(count == values.size(), "values lost by the batches", input);
    if (Wikimedia::isFileName(text))
        check(!text.contains(u'|') && !text.isEmpty(), "a file name that would split a list", input);

    const QString url = licenceUrl(text);
    check(url.isEmpty() || (isFreeLicence(text) && url.startsWith(u"https://creativecommons.org/")),
          "an address for a licence that is not free", input);

    // The values as a service that refuses any list holding a value starting with "x" and leaves out the
    // ones starting with "y": each value is served or failed once, in lists within the limit.
    QSet<QString> served, failed;
    qsizetype calls = 0;
    const QStringList some = values.first(std::min<qsizetype>(values.size(), 120));
    Wikimedia::askInLists(
        some, Wikimedia::MaxBatch, QStringLiteral("wbgetentities"),
        [&](const QStringList &list) {
            check(++calls <= 8 * some.size() + 8, "too many calls for the values", input);
            check(!list.isEmpty() && list.size() <= Wikimedia::MaxBatch, "a list out of bounds", input);
            QStringList leftOut;
            for (const QString &value : list)
                if (value.startsWith(u'x'))
                    throw Wikimedia::ApiFailure(QStringLiteral("no-such-entity"), value);
            for (const QString &value : list) {
                if (value.startsWith(u'y'))
                    leftOut.append(value);
                else
                    served.insert(value);
            }
            return leftOut;
        },
        [&](const QString &value, const QString &) { failed.insert(value); });
    for (const QString &value : some)
        check(served.contains(value) != failed.contains(value), "a value neither served nor failed, or both", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    checkAnswer(input);
    checkExtracts(input);
    checkValues(input);
    return 0;
}
