#pragma once

#include "castle.h"
#include "regions.h"

#include <QString>

#include <utility>

// What the reader did with one line of the file, for tools that explain a catalogue to its author.
struct CatalogueLine
{
    qsizetype number = 0; // from 1; every line end counts, so empty lines have their numbers too
    QByteArray text;      // as read, without its line end
    qsizetype entry = -1; // its index in the full list (at or past its length: dropped); -1 for an empty line
    TCastle castle;       // the entry the line made
    // The lists it went to, with its index in each (at or past the list's length: dropped).
    QList<std::pair<RegionId, qsizetype>> places;
};

// Watches the reader line by line; the program itself reads without one.
class CatalogueObserver
{
public:
    virtual ~CatalogueObserver() = default;
    virtual void lineRead(const CatalogueLine &line) = 0;
    // A Ctrl-Z at byte `offset` of the file ended the text on line `number`.
    virtual void endedByCtrlZ(qsizetype number, qint64 offset) = 0;
};

// Splits catalogue text into region lists. Fed in chunks so that a file of any size is read in
// constant memory; lists keep their fixed lengths and extra entries are dropped.
class CatalogueParser
{
public:
    // A line keeps at most this many bytes, cut at the last whole character; the rest of it is
    // skipped. No photo path can be longer than the system's 4096 bytes, so with the six characters
    // before the name at their widest (4 bytes), every name that can name a photo is kept whole.
    static constexpr qsizetype MaxLineBytes = 4096 + 6 * 4;

    CatalogueParser(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all);

    void feed(QByteArrayView chunk);
    void finish();
    void setObserver(CatalogueObserver *observer) { m_observer = observer; }

    bool atEnd() const { return m_ended; }
    qsizetype entriesSeen() const { return m_entries; }

private:
    void take(QByteArrayView run);
    void endLine();
    void addEntry(QByteArrayView line);
    void put(TCastles &list, qsizetype &fill, RegionId id, const TCastle &entry);

    TCastles &m_lu, &m_bnl, &m_f1, &m_f2, &m_all;
    qsizetype m_fillLu = 0, m_fillBnl = 0, m_fillF1 = 0, m_fillF2 = 0;
    qsizetype m_entries = 0;
    QByteArray m_line;
    bool m_lineHasBytes = false;
    bool m_afterCr = false;
    bool m_ended = false;
    CatalogueObserver *m_observer = nullptr;
    CatalogueLine m_seen; // the line being read, when observed
    qsizetype m_lineNumber = 1;
    qint64 m_consumed = 0; // bytes fed before the current chunk
};

// Resizes the five lists to their fixed lengths with empty entries.
void resetRegionLists(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all);

// Reads the catalogue at `path` into the five lists. Throws Error naming the file on failure; the
// lists then keep what was read before it. An observer, when given, sees every line. A file is read
// only when it is a regular one; `path` may also name a Qt resource (":/...").
void readCastlesFile(const QString &path, TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all,
                     CatalogueObserver *observer = nullptr);

// Reads "castles.txt" from the current working directory.
void ReadCastles(TCastles &LU, TCastles &BNL, TCastles &F1, TCastles &F2, TCastles &All);

// Whether entry `index` of a region list is one the file left unfilled: it and every entry after
// it are empty. Such an entry has no name, so its photo "./pics/.jpg" is normally missing.
bool isUnfilledEntry(const TCastles &list, qsizetype index);

// Why an unfilled entry of the list of `region` fails, in one sentence for the user.
QString unfilledEntryReason(RegionId region);
