#pragma once

#include <cmath>

// A place on the Earth in decimal degrees (WGS 84, as Wikidata and GPS give it): north and east positive.
struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;

    // Both finite and in range: latitude within ±90, longitude within ±180.
    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
               std::abs(longitude) <= 180;
    }

    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};
