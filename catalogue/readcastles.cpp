#include "readcastles.h"

#include "lcl/error.h"
#include "lcl/files.h"
#include "regions.h"
#include "utf8.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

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
    const char *const data = chunk.data();
    const qsizetype size = chunk.size();
    // Where the next LF, CR and Ctrl-Z are; each is searched for again only once passed, so a chunk
    // is scanned a few times at memchr's speed whatever its lines.
    qsizetype nextLf = -1, nextCr = -1, nextCtrlZ = -1;
    qsizetype pos = 0;
    const auto next = [&](char c, qsizetype &found) {
        if (found < pos) {
            const void *at = std::memchr(data + pos, c, size_t(size - pos));
            found = at ? static_cast<const char *>(at) - data : size;
        }
        return found;
    };
    while (pos < size && !m_ended) {
        const char c = data[pos];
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
            const qsizetype number = m_lineNumber;
            finish();
            if (m_observer)
                m_observer->endedByCtrlZ(number, m_consumed + pos);
        } else {
            // Take the run up to the next special byte at once. Lines past a full list are still
            // needed: the other lists may have room.
            const qsizetype end = std::min({next('\n', nextLf), next('\r', nextCr), next(CtrlZ, nextCtrlZ)});
            take(chunk.sliced(pos, end - pos));
            pos = end;
        }
    }
    m_consumed += chunk.size();
}

void CatalogueParser::take(QByteArrayView run)
{
    m_lineHasBytes = true;
    // Three bytes past the limit are kept, so that the character the limit cuts is seen whole.
    const qsizetype room = MaxLineBytes + 3 - m_line.size();
    if (room > 0)
        m_line.append(run.first(qMin(room, run.size())));
}

void CatalogueParser::finish()
{
    if (m_ended)
        return;
    if (m_lineHasBytes) // the text ends without a line end
        endLine();
    m_ended = true;
}

void CatalogueParser::endLine()
{
    if (m_line.size() > MaxLineBytes) {
        qsizetype kept = 0;
        for (qsizetype length; kept < m_line.size(); kept += length) {
            length = Utf8::charLength(m_line, kept);
            if (kept + length > MaxLineBytes)
                break;
        }
        m_line.truncate(kept);
    }
    if (m_observer) {
        m_seen = CatalogueLine{};
        m_seen.number = m_lineNumber;
        m_seen.text = m_line;
    }
    if (m_lineHasBytes)
        addEntry(m_line);
    if (m_observer)
        m_observer->lineRead(m_seen);
    ++m_lineNumber;
    m_line.clear();
    m_lineHasBytes = false;
}

void CatalogueParser::put(TCastles &list, qsizetype &fill, RegionId id, const TCastle &entry)
{
    if (m_observer)
        m_seen.places.append({id, fill});
    append(list, fill, entry);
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
        put(m_lu, m_fillLu, RegionId::Luxembourg, entry);
        if (flag == 'B')
            put(m_bnl, m_fillBnl, RegionId::Benelux, entry);
    } else if (code == "BEL" || code == "NLD") {
        entry.Country = code == "BEL" ? "B" : "NL";
        put(m_bnl, m_fillBnl, RegionId::Benelux, entry);
    } else if (code == "FRA") {
        entry.Country = "F";
        put(m_f2, m_fillF2, RegionId::France2, entry);
        if (flag == '1')
            put(m_f1, m_fillF1, RegionId::France1, entry);
    }
    if (index < m_all.size())
        m_all[index] = entry;
    if (m_observer) {
        m_seen.entry = index;
        m_seen.castle = entry;
        m_seen.places.append({RegionId::All, index});
    }
}

void resetRegionLists(TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all)
{
    lu = TCastles(region(RegionId::Luxembourg).length);
    bnl = TCastles(region(RegionId::Benelux).length);
    f1 = TCastles(region(RegionId::France1).length);
    f2 = TCastles(region(RegionId::France2).length);
    all = TCastles(region(RegionId::All).length);
}

void readCastlesFile(const QString &path, TCastles &lu, TCastles &bnl, TCastles &f1, TCastles &f2, TCastles &all,
                     CatalogueObserver *observer)
{
    resetRegionLists(lu, bnl, f1, f2, all);
    const auto fail = [&path](const QString &reason) {
        throw Error(fileErrorMessage(QStringLiteral("Impossible de lire le catalogue"), path, reason));
    };
    CatalogueParser parser(lu, bnl, f1, f2, all);
    parser.setObserver(observer);
    if (path.startsWith(u':')) {
        // A Qt resource, built into the program: no file system behind it.
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            fail(QStringLiteral("fichier introuvable"));
        parser.feed(resource.readAll());
        parser.finish();
        return;
    }

    QString reason;
    const Lcl::OpenFile file = Lcl::openRegularFile(path, &reason);
    if (!file.isOpen())
        fail(reason);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    while (!parser.atEnd()) {
        const ssize_t got = ::read(file.descriptor(), chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(Lcl::systemErrorReason(errno));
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

bool isUnfilledEntry(const TCastles &list, qsizetype index)
{
    if (index < 0 || index >= list.size())
        return false;
    for (qsizetype i = index; i < list.size(); ++i)
        if (!list[i].Name.isEmpty() || !list[i].Country.isEmpty())
            return false;
    return true;
}

QString unfilledEntryReason(RegionId region)
{
    const RegionInfo &info = ::region(region);
    const QString name = QString::fromUtf8(info.key);
    const QString length = QString::number(info.length);
    return QStringLiteral("La liste « %1 » de castles.txt a moins de lignes que les %2 qu'elle doit contenir : "
                          "cette entrée n'a pas de nom, et « tourelix-photos check » dit ce qui manque.")
        .arg(name, length);
}
