#pragma once

#include "catalogue/regions.h"
#include "geo/geopoint.h"
#include "photos/tsvfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the quiz can teach about a castle: where it stands, what it is, and where to read more.
struct CastleCard
{
    QByteArray name;               // the castle, byte for byte as the catalogue names it
    QString wikidataId;            // "Q…", the item the facts come from; empty for a place from a photo
    std::optional<GeoPoint> place; // none when neither Wikidata nor a photo told it
    QString description;           // Wikidata's French description, plain text
    QString article;               // the French Wikipedia article's address (see Wikimedia::articleAddress), or empty
    QString introduction;          // the article's introduction as boundedIntroduction() leaves it

    friend bool operator==(const CastleCard &, const CastleCard &) = default;
};
using CastleCards = QList<CastleCard>;

// "<folder>/pics/fiches.tsv", beside the photos and their credits.
QString cardsPath(const QString &folder);

// Bounds on what a cards file can cost, whatever it holds: as many cards as the credits file holds
// credits, each on a line long enough for any name, description, article address and introduction.
inline constexpr qsizetype MaxCards = 4 * region(RegionId::All).length;
inline constexpr qsizetype MaxCardLineBytes = 16 * 1024;
inline constexpr qint64 MaxCardsFileBytes = qint64(MaxCards + 1) * MaxCardLineBytes;
// An introduction keeps this many bytes of UTF-8 at most, "…" included: a card's few paragraphs.
inline constexpr qsizetype MaxIntroductionBytes = 2048;
// A description, a line or two on a card.
inline constexpr qsizetype MaxDescriptionBytes = 1024;

// The text as a card keeps it: its white space (line breaks included) made single spaces, then, when
// longer than `maxBytes`, cut after the last whole word (or character) that leaves room for "…".
QString boundedText(const QString &text, qsizetype maxBytes);
// The introduction so, within MaxIntroductionBytes.
QString boundedIntroduction(const QString &text);

// A coordinate as the file writes it: decimal degrees rounded to 7 places (about a centimetre), with a
// point whatever the locale, no exponent, no trailing zeros.
QByteArray formatDegrees(double degrees);

// The file's text: UTF-8, the header "nom wikidata latitude longitude description article extrait"
// (separated by tabs), then one line per card, escaped as Tsv writes fields. Each line passes the reader:
// the description and introduction are bounded, an id or article address the reader would refuse is left
// out, and a name too long to leave them room takes the introduction's place, then the description's (a card
// whose name alone passes the line's bound is left out).
QByteArray formatCards(const CastleCards &cards);

// Reads cards text fed in chunks, in memory bounded by the limits above (see Tsv::Reader). Besides a
// line of the wrong number of fields, a bad escape or text that is not UTF-8, it skips and names a line
// without a name, with a Wikidata id other than "Q" and digits, with a coordinate that is not plain
// decimal degrees (a point, no exponent) within range or with only one of the two, and with an article
// address that is not a French Wikipedia article's as Wikimedia::articleAddress() writes it (or the same
// title otherwise encoded, kept as that function writes it). A description is bounded as written.
class CardsParser : public Tsv::Reader
{
public:
    CardsParser();
    const CastleCards &records() const { return m_records; }

private:
    void take(const Tsv::Line &line) override;

    CastleCards m_records;
};

// Reads that text back; `problems`, when given, gets why each line left out was.
CastleCards parseCards(QByteArrayView bytes, QStringList *problems = nullptr);

// Reads the file: a missing file holds no cards, and each problem names the file. Throws Error naming
// the file when it cannot be opened (not a regular file…) or read at all.
CastleCards readCardsFile(const QString &path, QStringList *problems = nullptr);

// Writes the file whole or not at all (a temporary file renamed over it, never written through a link).
// Throws Error naming it.
void writeCardsFile(const QString &path, const CastleCards &cards);

// The card of the castle named `name`, or null.
const CastleCard *findCard(const CastleCards &cards, QByteArrayView name);

// Puts `card` in place of the one for the same castle, or appends it.
void setCard(CastleCards &cards, const CastleCard &card);

// Adds what `found` knows to the card of the same castle (appended when there is none). From the same
// item, or onto a card of no item, each field of `found` that is set replaces the card's and an empty one
// leaves it as it was (a place taken from a photo stays when the item has none); from another item,
// `found` replaces the card whole, as nothing of the other item's describes it.
void mergeCard(CastleCards &cards, const CastleCard &found);

// Gives the castle `name` the place `place` when its card has none (a card of just its name and place
// is appended when it has no card). Returns whether the cards changed. `place` must be valid.
bool givePlace(CastleCards &cards, const QByteArray &name, GeoPoint place);
