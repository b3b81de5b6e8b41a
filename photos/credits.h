#pragma once

#include "catalogue/regions.h"
#include "photos/tsvfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The credit a freely licensed photo needs, one per castle.
struct PhotoCredit
{
    QByteArray name;    // the castle, byte for byte as the catalogue names it
    QString wikidataId; // "Q…", the item the photo was found on
    QString filePage;   // the photo's page on Wikimedia Commons
    QString author;     // plain text
    QString licence;    // its short name, "CC BY-SA 4.0"
    QString licenceUrl; // empty when the licence has none (public domain)

    friend bool operator==(const PhotoCredit &, const PhotoCredit &) = default;
};
using PhotoCredits = QList<PhotoCredit>;

// "<folder>/pics/credits.tsv", beside the photos.
QString creditsPath(const QString &folder);

// The file's text: UTF-8, a header line, then one line per credit with six fields separated by tabs.
// A backslash, tab, line feed or carriage return inside a field is written \\, \t, \n or \r.
QByteArray formatCredits(const PhotoCredits &credits);

// Bounds on what a credits file can cost, whatever it holds: a few credits per castle of the full
// list (renamed and removed castles keep theirs), each on a line long enough for any name and author.
inline constexpr qsizetype MaxCredits = 4 * region(RegionId::All).length;
inline constexpr qsizetype MaxCreditLineBytes = 16 * 1024;
inline constexpr qint64 MaxCreditsFileBytes = qint64(MaxCredits + 1) * MaxCreditLineBytes;

// Reads credits text fed in chunks, in memory bounded by the limits above (see Tsv::Reader).
class CreditsParser : public Tsv::Reader
{
public:
    CreditsParser();
    const PhotoCredits &records() const { return m_records; }

private:
    void take(const Tsv::Line &line) override;

    PhotoCredits m_records;
};

// Reads that text back; `problems`, when given, gets why each line left out was.
PhotoCredits parseCredits(QByteArrayView bytes, QStringList *problems = nullptr);

// Reads the file: a missing file holds no credits, and each problem names the file. Throws Error naming
// the file when it cannot be opened or read at all.
PhotoCredits readCreditsFile(const QString &path, QStringList *problems = nullptr);

// Writes the file whole or not at all (a temporary file renamed over it). Throws Error naming it.
void writeCreditsFile(const QString &path, const PhotoCredits &credits);

// Puts `credit` in place of the one for the same castle, or appends it.
void setCredit(PhotoCredits &credits, const PhotoCredit &credit);

// The credit of the castle `name`, or null. A file read may name a castle twice: its last line is the one in
// force, as the files are written.
const PhotoCredit *findCredit(const PhotoCredits &credits, QByteArrayView name);

// Removes the credits of `names` from the folder's credits file, which is left alone when it holds none
// of them. Throws Error naming the file when it cannot be read, holds lines it could not read (they would
// be lost), or cannot be written.
void forgetCredits(const QString &folder, const QSet<QByteArray> &names);
