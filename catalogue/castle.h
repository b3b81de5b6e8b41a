#pragma once

#include <QByteArray>
#include <QList>

// One catalogue entry. Text stays as the file's raw UTF-8 bytes: names are compared byte for byte
// and double as photo file names, so nothing may be lost in a round trip through QString.
struct TCastle
{
    QByteArray Country;
    QByteArray Name;

    friend bool operator==(const TCastle &, const TCastle &) = default;
};

// Implicitly shared: assigning a list shares its entries, as the quiz and slideshow lists do.
using TCastles = QList<TCastle>;

// Fixed lengths of the region lists, and the keys that select them.
namespace Region {
inline constexpr qsizetype LuxembourgLength = 40;
inline constexpr qsizetype BeneluxLength = 50;
inline constexpr qsizetype France1Length = 50;
inline constexpr qsizetype France2Length = 106;
inline constexpr qsizetype AllLength = 163;

inline constexpr char Luxembourg[] = "Luxembourg";
inline constexpr char Benelux[] = "Benelux";
inline constexpr char France1[] = "France I";
inline constexpr char France2[] = "France II";
inline constexpr char All[] = "Liste complète";
} // namespace Region
