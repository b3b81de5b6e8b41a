/*
 * Parses the map's text in one forward pass into countries, their projected rings and the shared
 * borders, growing the bounds as rings arrive. The Reader's methods share a cursor, the current
 * line and a running point total, and a parse failure leaves through fail(), which adds the line
 * number. The built-in map goes through the same parser and is kept for the program's life.
 * regionFrame() then works on the stored bounds alone, without touching the points.
 */
#include "geography.h"

#include "lcl/error.h"
#include "map/projection.h"

#include <QFile>

#include <cmath>

namespace Map {

namespace {

// Room around a region's countries, as a share of the frame's larger side, so that a castle on a
// border stands clear of the edge and the neighbours show.
constexpr double FrameMargin = 0.06;

// Good for one read(), since the cursor only moves forward. It borrows the text, which must
// outlive it.
class Reader
{
public:
    Reader(QByteArrayView text, const QString &name) : m_text(text), m_name(name) {}

    Geography read()
    {
        if (m_text.size() > MaxMapBytes)
            fail(QStringLiteral("le fichier dépasse %1 Mio").arg(MaxMapBytes / (1024 * 1024)));
        if (!nextRecord() || m_line != "tourelix-map 1")
            fail(QStringLiteral("la première ligne doit être « tourelix-map 1 »"));
        Geography geography;
        while (nextRecord()) {
            // "ring 120" splits into "ring" and "120"; a line without a space is all keyword. A
            // blank line has an empty keyword and is refused as unknown.
            const qsizetype space = m_line.indexOf(' ');
            const QByteArrayView keyword = space < 0 ? m_line : m_line.first(space);
            const QByteArrayView rest = space < 0 ? QByteArrayView() : m_line.sliced(space + 1);
            if (keyword == "country") {
                // In "FRA France" the space is at 3, so the code is the first three bytes and the
                // name starts at 4; later spaces belong to the name.
                const qsizetype gap = rest.indexOf(' ');
                if (gap != 3)
                    fail(QStringLiteral("« country » attend un code de trois lettres et un nom"));
                Country country;
                country.code = rest.first(3).toByteArray();
                country.name = QString::fromUtf8(rest.sliced(4));
                geography.countries.append(country);
            } else if (keyword == "ring") {
                if (geography.countries.isEmpty())
                    fail(QStringLiteral("un anneau avant tout pays"));
                // A ring belongs to the country declared last, so the order of records matters.
                Country &country = geography.countries.last();
                country.rings.append(points(rest, 3));
                // united() ignores a null rectangle, so the first ring sets the bounds instead of
                // stretching them from the origin.
                country.bounds = country.bounds.united(country.rings.last().boundingRect());
                geography.bounds = geography.bounds.united(country.bounds);
            } else if (keyword == "border") {
                geography.borders.append(points(rest, 2));
            } else {
                fail(QStringLiteral("mot inconnu « %1 »")
                         .arg(QString::fromUtf8(keyword.first(qMin(keyword.size(), 20)))));
            }
        }
        return geography;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(fileErrorMessage(QStringLiteral("Carte illisible"), m_name,
                                     QStringLiteral("ligne %1 : %2").arg(m_lineNumber).arg(what)));
    }

    // The next line that is not a comment; false at the end.
    bool nextRecord()
    {
        // Comments are skipped only between records: points() calls nextLine() directly, so a "#"
        // line among the points is an invalid point.
        while (nextLine())
            if (!m_line.startsWith('#'))
                return true;
        return false;
    }

    bool nextLine()
    {
        if (m_position >= m_text.size())
            return false;
        qsizetype end = m_text.indexOf('\n', m_position);
        if (end < 0)
            end = m_text.size();
        // A view into the text, not a copy; it holds until the next call replaces it.
        m_line = m_text.sliced(m_position, end - m_position);
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        // After a last line with no line feed this is one past the size, hence the >= test above.
        // A final line feed yields no extra empty line.
        m_position = end + 1;
        ++m_lineNumber;
        return true;
    }

    QPolygonF points(QByteArrayView countText, qsizetype least)
    {
        bool ok = false;
        const qlonglong count = countText.toByteArray().toLongLong(&ok);
        // The limit covers all rings and borders together. Comparing with what remains, rather
        // than adding to the total, cannot overflow on a huge count, and it bounds the reserve()
        // below.
        if (!ok || count < least || count > MaxMapPoints - m_points)
            fail(QStringLiteral("nombre de points invalide « %1 »")
                     .arg(QString::fromUtf8(countText.first(qMin(countText.size(), 20)))));
        m_points += count;
        QPolygonF polygon;
        polygon.reserve(count);
        for (qlonglong i = 0; i < count; ++i) {
            if (!nextLine())
                fail(QStringLiteral("le fichier s'arrête avant le dernier point"));
            const qsizetype space = m_line.indexOf(' ');
            bool lonOk = false;
            bool latOk = false;
            const double longitude = space < 0 ? 0 : m_line.first(space).toByteArray().toDouble(&lonOk);
            const double latitude = space < 0 ? 0 : m_line.sliced(space + 1).toByteArray().toDouble(&latOk);
            if (!lonOk || !latOk || !(std::abs(longitude) <= 180) || !(std::abs(latitude) <= 85))
                fail(QStringLiteral("point invalide (longitude latitude en degrés)"));
            // The file gives longitude first and the projection takes latitude first: "2.35 48.85"
            // is passed as (48.85, 2.35).
            polygon.append(toLambert93(latitude, longitude));
        }
        return polygon;
    }

    QByteArrayView m_text;
    QString m_name;
    QByteArrayView m_line;
    qsizetype m_position = 0;
    qsizetype m_lineNumber = 0;
    qsizetype m_points = 0;
};

} // namespace

// The result points into `countries`, so it is valid only while that list is neither changed nor
// destroyed. With duplicate codes the first wins; with none, the result is null.
const Country *Geography::country(QByteArrayView code) const
{
    for (const Country &c : countries)
        if (code == QByteArrayView(c.code))
            return &c;
    return nullptr;
}

Geography readGeography(QByteArrayView text, const QString &name)
{
    return Reader(text, name).read();
}

const Geography &builtInGeography()
{
    // If this throws, the static stays uninitialised and the next call tries again.
    static const Geography geography = [] {
        const QString path = QStringLiteral(":/tourelix/map.txt");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(fileErrorMessage(QStringLiteral("Carte absente"), path, file.errorString()));
        // Reads one byte over the limit, so an oversized file is refused by the reader rather than
        // silently cut.
        return readGeography(file.read(MaxMapBytes + 1), path);
    }();
    return geography;
}

QRectF regionFrame(const Geography &geography, RegionId region)
{
    QRectF frame;
    for (const QByteArray &code : regionCountries(region))
        if (const Country *country = geography.country(code))
            frame = frame.united(country->bounds);
    if (frame.isEmpty())
        return {};
    // The same margin goes on all four sides: a frame of 1000 by 800 km gets 60 km on each and
    // becomes 1120 by 920 km.
    const double margin = FrameMargin * qMax(frame.width(), frame.height());
    return frame.adjusted(-margin, -margin, margin, margin);
}

} // namespace Map
