#include "readcastles.h"

#include "lcl/error.h"
#include "regions.h"
#include "utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char CtrlZ = 0x1A;
constexpr qsizetype ChunkSize = 64 * 1024;
constexpr qsizetype NameStart = 6; // characters before the name

void append(TCastles &list, qsizetype &fill, const TCastle &entry)
{
    if (fill < list.size())
        list[fill] = entry;
    ++fill;
}

} // namespace

CatalogueParser::CatalogueParser(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all)
    : m_lu(lu), m_bnl(bnl), m_f1(f1), m_f2(f2), m_all(all)
{}

void CatalogueParser::feed(QByteArrayView chunk)
{
    qsizetype pos = 0;
    while (pos < chunk.size() && !m_ended) {
        const char c = chunk[pos];
        if (m_afterCr) {
            m_afterCr = false;
            if (c == '\n') {
                ++pos;
                continue;
            }
        }
        if (c == '\n' || c == '\r') {
            endLine();
            m_afterCr = c == '\r';
            ++pos;
        } else if (c == CtrlZ) {
            finish();
        } else {
            // Take the run up to the next special byte at once. Lines past a full list are still
            // needed: the other lists may have room.
            qsizetype end = pos;
            while (end < chunk.size() && chunk[end] != '\n' && chunk[end] != '\r' && chunk[end] != CtrlZ)
                ++end;
            m_line.append(chunk.sliced(pos, end - pos));
            m_lineHasBytes = true;
            pos = end;
        }
    }
}

void CatalogueParser::finish()
{
    if (m_ended)
        return;
    endLine();
    m_ended = true;
}

void CatalogueParser::endLine()
{
    if (m_lineHasBytes)
        addEntry(m_line);
    m_line.clear();
    m_lineHasBytes = false;
}

void CatalogueParser::addEntry(QByteArrayView line)
{
    const qsizetype index = m_entries++;
    TCastle entry;
    entry.Name = Utf8::trimmed(Utf8::mid(line, NameStart));
    const QByteArrayView code = line.first(qMin<qsizetype>(3, line.size()));
    const char flag = line.size() >= 5 ? line[4] : '\0';
    if (code == "LUX") {
        entry.Country = "L";
        append(m_lu, m_fillLu, entry);
        if (flag == 'B')
            append(m_bnl, m_fillBnl, entry);
    } else if (code == "BEL" || code == "NLD") {
        entry.Country = code == "BEL" ? "B" : "NL";
        append(m_bnl, m_fillBnl, entry);
    } else if (code == "FRA") {
        entry.Country = "F";
        append(m_f2, m_fillF2, entry);
        if (flag == '1')
            append(m_f1, m_fillF1, entry);
    }
    if (index < m_all.size())
        m_all[index] = entry;
}

void resetRegionLists(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all)
{
    lu = TCastles(region(RegionId::Luxembourg).length);
    bnl = TCastles(region(RegionId::Benelux).length);
    f1 = TCastles(region(RegionId::France1).length);
    f2 = TCastles(region(RegionId::France2).length);
    all = TCastles(region(RegionId::All).length);
}

void readCastlesFile(const QString &path, TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all)
{
    resetRegionLists(lu, bnl, f1, f2, all);
    const auto fail = [&path](const QString &reason) {
        throw Error(fileErrorMessage(QStringLiteral("Impossible de lire le catalogue"), path, reason));
    };

    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("fichier introuvable"));
    if (info.isDir())
        fail(QStringLiteral("c'est un dossier, pas un fichier"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());

    CatalogueParser parser(lu, bnl, f1, f2, all);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    while (!parser.atEnd()) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            fail(file.errorString());
        if (got == 0)
            break;
        parser.feed(QByteArrayView(chunk.constData(), got));
    }
    parser.finish();
}

void ReadCastles(TCastles &LU, TCastles &BNL, TCastles &F1, TCastles &F2, TCastles &All)
{
    readCastlesFile(QStringLiteral("castles.txt"), LU, BNL, F1, F2, All);
}
