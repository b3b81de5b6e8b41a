#include "cards.h"

#include "lcl/error.h"
#include "lcl/weblink.h"
#include "wikimedia/article.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace {

const Tsv::Format &cardsFormat()
{
    static const Tsv::Format format{"nom\twikidata\tlatitude\tlongitude\tdescription\tarticle\textrait",
                                    QStringLiteral("fiches"), QStringLiteral("Fichier des fiches"), MaxCards,
                                    MaxCardLineBytes};
    return format;
}

// Decimal digits a coordinate may have after its point: more than any tool writes, few enough to read.
constexpr qsizetype MaxDecimals = 20;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Plain decimal degrees: an optional minus, 1 to 3 digits, then a point and 1 to MaxDecimals digits.
// No plus, exponent, comma, space, "nan" or "inf", so that what reads here reads alike everywhere.
double readDegrees(QByteArrayView text, double limit, const QString &what)
{
    qsizetype at = text.startsWith('-') ? 1 : 0;
    const qsizetype integerStart = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    const qsizetype integerDigits = at - integerStart;
    qsizetype decimals = -1; // no point
    if (at < text.size() && text[at] == '.') {
        const qsizetype start = ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        decimals = at - start;
    }
    if (at != text.size() || integerDigits < 1 || integerDigits > 3 || decimals == 0 || decimals > MaxDecimals)
        throw Error(QStringLiteral("%1 qui n'est pas un nombre décimal de degrés (comme 49.9369 ou -0.5)").arg(what));
    const double value = text.toByteArray().toDouble();
    if (std::abs(value) > limit)
        throw Error(QStringLiteral("%1 %2 hors de -%3 à %3 degrés")
                        .arg(what, QString::fromLatin1(text.toByteArray()))
                        .arg(limit));
    return value;
}

bool isWikidataId(QStringView id)
{
    if (id.size() < 2 || id.size() > 12 || id[0] != u'Q' || id[1] == u'0')
        return false;
    for (const QChar c : id.sliced(1))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

CastleCard *cardNamed(CastleCards &cards, QByteArrayView name)
{
    for (CastleCard &card : cards)
        if (card.name == name)
            return &card;
    return nullptr;
}

// The article's address as a card keeps it, or empty when it is no French Wikipedia article's.
QString articleLink(const QString &address)
{
    if (Lcl::webLink(address).isEmpty())
        return {};
    return Wikimedia::articleAddress(Wikimedia::articleTitle(address));
}

bool fitsLine(const QList<QByteArray> &fields)
{
    qsizetype bytes = fields.size() - 1; // the tabs
    for (const QByteArray &field : fields)
        bytes += field.size() + field.count('\\') + field.count('\t') + field.count('\n') + field.count('\r');
    return bytes <= MaxCardLineBytes;
}

// Whatever the cards hold, each line passes the reader: a description of a few lines, an article address
// of a title's length, and the id only when it is one.
QList<QByteArray> cardFields(const CastleCard &card)
{
    const bool placed = card.place && card.place->isValid();
    QList<QByteArray> fields{card.name,
                             isWikidataId(card.wikidataId) ? card.wikidataId.toUtf8() : QByteArray(),
                             placed ? formatDegrees(card.place->latitude) : "",
                             placed ? formatDegrees(card.place->longitude) : "",
                             boundedText(card.description, MaxDescriptionBytes).toUtf8(),
                             articleLink(card.article).toUtf8(),
                             boundedIntroduction(card.introduction).toUtf8()};
    // A name of thousands of backslashes leaves less room: the texts give way to it.
    for (const qsizetype text : {6, 4}) {
        if (fitsLine(fields))
            break;
        fields[text].clear();
    }
    return fields;
}

} // namespace

QString cardsPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("pics/fiches.tsv"));
}

QString boundedIntroduction(const QString &text)
{
    return boundedText(text, MaxIntroductionBytes);
}

QString boundedText(const QString &text, qsizetype maxBytes)
{
    // One paragraph: the card lays it out, and the file keeps it on one line without escapes.
    QString joined;
    joined.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (isBlank(c)) {
            blank = !joined.isEmpty();
            continue;
        }
        if (blank)
            joined += u' ';
        blank = false;
        joined += c;
    }
    const QByteArray utf8 = joined.toUtf8();
    if (utf8.size() <= maxBytes)
        return joined;
    const QByteArray ellipsis = QStringLiteral("…").toUtf8();
    // Cut before a character's first byte, never inside it.
    qsizetype cut = maxBytes - ellipsis.size();
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    // At a word's end when one is near enough not to lose much.
    const qsizetype space = utf8.lastIndexOf(' ', cut);
    if (space > maxBytes / 2)
        cut = space;
    return QString::fromUtf8(utf8.first(cut)) + QStringLiteral("…");
}

QByteArray formatDegrees(double degrees)
{
    // + 0.0 turns a rounded -0 into 0.
    const double rounded = std::round(degrees * 1e7) / 1e7 + 0.0;
    return QByteArray::number(rounded, 'f', QLocale::FloatingPointShortest);
}

QByteArray formatCards(const CastleCards &cards)
{
    QList<QList<QByteArray>> records;
    records.reserve(cards.size());
    for (const CastleCard &card : cards)
        // A name no line can hold (the catalogue's are far shorter) would never read back.
        if (const QList<QByteArray> fields = cardFields(card); fitsLine(fields))
            records.append(fields);
    return Tsv::formatRecords(cardsFormat(), records);
}

CardsParser::CardsParser() : Tsv::Reader(cardsFormat()) {}

void CardsParser::take(const Tsv::Line &line)
{
    CastleCard card;
    card.name = line.bytes(0);
    if (card.name.isEmpty())
        throw Error(QStringLiteral("le nom du château est vide"));
    card.wikidataId = line.text(1);
    if (!card.wikidataId.isEmpty() && !isWikidataId(card.wikidataId))
        throw Error(QStringLiteral("identifiant Wikidata qui n'est pas « Q » suivi de chiffres"));
    const QByteArray latitude = line.bytes(2);
    const QByteArray longitude = line.bytes(3);
    if (latitude.isEmpty() != longitude.isEmpty())
        throw Error(latitude.isEmpty() ? QStringLiteral("longitude sans latitude")
                                       : QStringLiteral("latitude sans longitude"));
    if (!latitude.isEmpty())
        card.place = GeoPoint{readDegrees(latitude, 90, QStringLiteral("latitude")),
                              readDegrees(longitude, 180, QStringLiteral("longitude"))};
    card.description = boundedText(line.text(4), MaxDescriptionBytes);
    const QString article = line.text(5);
    card.article = articleLink(article);
    if (!article.isEmpty() && card.article.isEmpty())
        throw Error(QStringLiteral("adresse de l'article qui n'est pas celle d'un article de Wikipédia en français"));
    card.introduction = boundedIntroduction(line.text(6));
    m_records.append(card);
}

CastleCards parseCards(QByteArrayView bytes, QStringList *problems)
{
    return Tsv::parse<CardsParser>(bytes, problems);
}

CastleCards readCardsFile(const QString &path, QStringList *problems)
{
    return Tsv::read<CardsParser>(path, problems);
}

void writeCardsFile(const QString &path, const CastleCards &cards)
{
    Tsv::writeFile(QStringLiteral("Impossible d'écrire le fichier des fiches"), path, formatCards(cards));
}

const CastleCard *findCard(const CastleCards &cards, QByteArrayView name)
{
    for (const CastleCard &card : cards)
        if (card.name == name)
            return &card;
    return nullptr;
}

void setCard(CastleCards &cards, const CastleCard &card)
{
    if (CastleCard *existing = cardNamed(cards, card.name))
        *existing = card;
    else
        cards.append(card);
}

void mergeCard(CastleCards &cards, const CastleCard &found)
{
    CastleCard *card = cardNamed(cards, found.name);
    if (!card || (!card->wikidataId.isEmpty() && !found.wikidataId.isEmpty() && card->wikidataId != found.wikidataId)) {
        setCard(cards, found);
        return;
    }
    const auto take = [](QString &field, const QString &value) {
        if (!value.isEmpty())
            field = value;
    };
    take(card->wikidataId, found.wikidataId);
    if (found.place)
        card->place = found.place;
    take(card->description, found.description);
    take(card->article, found.article);
    take(card->introduction, found.introduction);
}

bool givePlace(CastleCards &cards, const QByteArray &name, GeoPoint place)
{
    CastleCard *card = cardNamed(cards, name);
    if (!card) {
        cards.append({name, {}, place, {}, {}, {}});
        return true;
    }
    if (card->place)
        return false;
    card->place = place;
    return true;
}
