#pragma once

#include <QByteArrayView>

#include <array>

// Everything the program knows about one region, in one place.
struct RegionInfo
{
    const char *key;         // selects the list; compared byte for byte
    qsizetype length;        // fixed number of entries of its list
    const char *menuCaption; // its item in the "Pays/Région" menu
    const char *quizSuffix;  // appended to "QUIZ: Châteaux"
    bool showsCountry;       // whether a slide's text names the country
};

enum class RegionId { Luxembourg, Benelux, France1, France2, All };

inline constexpr std::array<RegionInfo, 5> Regions{{
    {"Luxembourg", 40, "Luxemburg (40 photos)", " à Luxembourg.", false},
    {"Benelux", 50, "Benelux (50 photos)", " au Benelux.", true},
    {"France I", 50, "France I (50 photos)", " en France (I).", false},
    {"France II", 106, "France II (106 photos)", " en France (II).", false},
    {"Liste complète", 163, "Liste complète (163 photos)", " en Europe de l'ouest.", true},
}};

constexpr const RegionInfo &region(RegionId id)
{
    return Regions[static_cast<std::size_t>(id)];
}

// The region of that key, or null for a key that names none.
const RegionInfo *findRegion(QByteArrayView key);
