#pragma once

#include "castle.h"

#include <QString>

// Splits catalogue text into region lists. Fed in chunks so that a file of any size is read in
// constant memory; lists keep their fixed lengths and extra entries are dropped.
class CatalogueParser
{
public:
    CatalogueParser(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all);

    void feed(QByteArrayView chunk);
    void finish();

    bool atEnd() const { return m_ended; }
    qsizetype entriesSeen() const { return m_entries; }

private:
    void endLine();
    void addEntry(QByteArrayView line);

    TCastles &m_lu, &m_bnl, &m_f1, &m_f2, &m_all;
    qsizetype m_fillLu = 0, m_fillBnl = 0, m_fillF1 = 0, m_fillF2 = 0;
    qsizetype m_entries = 0;
    QByteArray m_line;
    bool m_lineHasBytes = false;
    bool m_afterCr = false;
    bool m_ended = false;
};

// Resizes the five lists to their fixed lengths with empty entries.
void resetRegionLists(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all);

// Reads the catalogue at `path` into the five lists. Throws Error naming the file on failure; the
// lists then keep what was read before it.
void readCastlesFile(const QString &path, TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all);

// Reads "castles.txt" from the current working directory.
void ReadCastles(TCastles &LU, TCastles &BNL, TCastles &F1, TCastles &F2, TCastles &All);
