#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>

// Everything the program knows about one region, in one place.
struct RegionInfo
{
    const char *key;         // selects the list; compared byte for byte
    qsizetype length;        // fixed number of entries of its list
    const char *menuCaption; // its item in the "Pays/Région" menu
    const char *quizSuffix;  // appended to "QUIZ: Châteaux"
    bool showsCountry;       // whether a slide's text names the country
    const char *countries;   // whose outlines fix its map's frame, ISO 3166 alpha-3 codes between spaces
};

enum class RegionId { Luxembourg, Benelux, France1, France2, All };

inline constexpr std::array<RegionInfo, 5> Regions{{
    {"Luxembourg", 40, "Luxemburg (40 photos)", " à Luxembourg.", false, "LUX"},
    {"Benelux", 50, "Benelux (50 photos)", " au Benelux.", true, "BEL NLD LUX"},
    {"France I", 50, "France I (50 photos)", " en France (I).", false, "FRA"},
    {"France II", 106, "France II (106 photos)", " en France (II).", false, "FRA"},
    {"Liste complète", 163, "Liste complète (163 photos)", " en Europe de l'ouest.", true, "FRA BEL NLD LUX"},
}};

constexpr const RegionInfo &region(RegionId id)
{
    return Regions[static_cast<std::size_t>(id)];
}

// The countries of a region, as its entry names them.
QList<QByteArray> regionCountries(RegionId id);

// The region of that key, or none for a key that names none.
std::optional<RegionId> findRegion(QByteArrayView key);
