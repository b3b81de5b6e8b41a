#include "exif.h"

#include <array>

namespace Jpeg {

namespace {

// TIFF field types.
constexpr quint32 Ascii = 2;
constexpr quint32 Rational = 5;

// Tags of the first directory and of the GPS one.
constexpr quint32 OrientationTag = 0x0112;
constexpr quint32 GpsDirectoryTag = 0x8825;
constexpr quint32 LatitudeRefTag = 0x0001;
constexpr quint32 LatitudeTag = 0x0002;
constexpr quint32 LongitudeRefTag = 0x0003;
constexpr quint32 LongitudeTag = 0x0004;
constexpr quint32 StatusTag = 0x0009;

struct Entry
{
    quint32 type;
    quint32 count;
    qint64 field; // where its four-byte value or offset field starts
};

// The TIFF structure after "Exif\0\0", read with every position checked against its end.
class Tiff
{
public:
    explicit Tiff(QByteArrayView app1)
    {
        if (!app1.startsWith(QByteArrayView("Exif\0\0", 6)))
            return;
        const QByteArrayView tiff = app1.sliced(6);
        if (tiff.size() < 8 || !(tiff.startsWith("MM") || tiff.startsWith("II")))
            return;
        m_bytes = tiff;
        m_bigEndian = tiff.startsWith("MM");
    }

    // The unsigned number of `length` bytes (2 or 4) at `at`, or none past the end.
    std::optional<quint32> number(qint64 at, int length) const
    {
        if (at < 0 || at + length > m_bytes.size())
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < length; ++i)
            value = value << 8 | uchar(m_bytes[at + (m_bigEndian ? i : length - 1 - i)]);
        return value;
    }

    std::optional<quint32> firstDirectory() const { return number(4, 4); }

    // The entry of `tag` in the directory at `directory`. The search ends at the payload's end whatever
    // the count of entries says.
    std::optional<Entry> find(quint32 directory, quint32 tag) const
    {
        const std::optional<quint32> entries = number(directory, 2);
        if (!entries)
            return std::nullopt;
        for (quint32 i = 0; i < *entries; ++i) {
            const qint64 entry = qint64(directory) + 2 + qint64(i) * 12;
            if (entry + 12 > m_bytes.size())
                return std::nullopt;
            if (*number(entry, 2) == tag)
                return Entry{*number(entry + 2, 2), *number(entry + 4, 4), entry + 8};
        }
        return std::nullopt;
    }

    // Where the `size` bytes of an entry's values are: in its field when they fit there, else at the
    // offset the field holds; none when that runs past the end.
    std::optional<qint64> values(const Entry &entry, qint64 size) const
    {
        if (size <= 4)
            return entry.field;
        const std::optional<quint32> offset = number(entry.field, 4);
        if (!offset || qint64(*offset) + size > m_bytes.size())
            return std::nullopt;
        return qint64(*offset);
    }

    // The first letter of a short ASCII entry ("N\0"), or none.
    std::optional<char> letter(const std::optional<Entry> &entry) const
    {
        if (!entry || entry->type != Ascii || entry->count < 1 || entry->count > 4)
            return std::nullopt;
        return char(*number(entry->field, 1));
    }

    // Degrees from three rationals of degrees, minutes and seconds, or none.
    std::optional<double> degrees(const std::optional<Entry> &entry) const
    {
        if (!entry || entry->type != Rational || entry->count != 3)
            return std::nullopt;
        const std::optional<qint64> at = values(*entry, 3 * 8);
        if (!at)
            return std::nullopt;
        double total = 0;
        const std::array<double, 3> units{1, 60, 3600};
        for (int i = 0; i < 3; ++i) {
            const quint32 numerator = *number(*at + i * 8, 4);
            const quint32 denominator = *number(*at + i * 8 + 4, 4);
            if (denominator == 0)
                return std::nullopt;
            total += double(numerator) / denominator / units[i];
        }
        return total;
    }

private:
    QByteArrayView m_bytes; // empty: no TIFF structure
    bool m_bigEndian = false;
};

// The value of `ref` ("N" or "S", "E" or "W") applied to `degrees`.
std::optional<double> signedDegrees(std::optional<double> degrees, std::optional<char> ref, char positive,
                                    char negative)
{
    if (!degrees || !ref || (*ref != positive && *ref != negative))
        return std::nullopt;
    return *ref == negative ? -*degrees : *degrees;
}

} // namespace

int exifOrientation(QByteArrayView app1)
{
    // "Exif\0\0", then a TIFF header whose first directory may hold tag 0x0112.
    const Tiff tiff(app1);
    const std::optional<quint32> directory = tiff.firstDirectory();
    const std::optional<Entry> entry = directory ? tiff.find(*directory, OrientationTag) : std::nullopt;
    const std::optional<quint32> value = entry ? tiff.number(entry->field, 2) : std::nullopt;
    return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
}

std::optional<GeoPoint> exifGpsPosition(QByteArrayView app1)
{
    const Tiff tiff(app1);
    const std::optional<quint32> first = tiff.firstDirectory();
    const std::optional<Entry> pointer = first ? tiff.find(*first, GpsDirectoryTag) : std::nullopt;
    // A LONG (4) or an IFD (13) offset, read from the field itself: the GPS directory is read once, and
    // nothing it holds leads further.
    if (!pointer || (pointer->type != 4 && pointer->type != 13) || pointer->count != 1)
        return std::nullopt;
    const quint32 gps = *tiff.number(pointer->field, 4);
    if (tiff.letter(tiff.find(gps, StatusTag)) == 'V')
        return std::nullopt;
    const std::optional<double> latitude =
        signedDegrees(tiff.degrees(tiff.find(gps, LatitudeTag)), tiff.letter(tiff.find(gps, LatitudeRefTag)), 'N', 'S');
    const std::optional<double> longitude = signedDegrees(tiff.degrees(tiff.find(gps, LongitudeTag)),
                                                          tiff.letter(tiff.find(gps, LongitudeRefTag)), 'E', 'W');
    if (!latitude || !longitude)
        return std::nullopt;
    const GeoPoint place{*latitude, *longitude};
    if (!place.isValid() || (place.latitude == 0 && place.longitude == 0))
        return std::nullopt;
    return place;
}

} // namespace Jpeg
