#pragma once

#include "catalogue/regions.h"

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

// What a credits file gave: the credits of its good lines, and why the others were left out.
struct CreditsRead
{
    PhotoCredits credits;
    QStringList problems; // "ligne 3 : ..." each, the first few of them
};

// Reads credits text fed in chunks, in memory bounded by the limits above: a bad line is skipped and
// reported, a line past MaxCreditLineBytes is skipped without being kept, and reading stops after
// MaxCredits credits.
class CreditsParser
{
public:
    static constexpr qsizetype ProblemsKept = 10;

    void feed(QByteArrayView chunk);
    void finish();
    // Whether a line past MaxCredits credits was met: more text would only be skipped.
    bool isStopped() const { return m_stopped; }
    const CreditsRead &result() const { return m_read; }

private:
    void endLine();
    void takeLine(QByteArrayView line);
    void problem(const QString &reason);

    CreditsRead m_read;
    QByteArray m_line;
    bool m_lineTooLong = false;
    qsizetype m_number = 0; // lines ended so far
    qsizetype m_problems = 0;
    bool m_stopped = false;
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

// Removes the credits of `names` from the folder's credits file, which is left alone when it holds none
// of them. Throws Error naming the file when it cannot be read, holds lines it could not read (they would
// be lost), or cannot be written.
void forgetCredits(const QString &folder, const QSet<QByteArray> &names);
