#pragma once

#include "geo/geopoint.h"

// Distances on the Earth's ellipsoid, not on the map: Lambert-93 keeps shapes, not lengths far from its
// parallels, and the region of all the castles reaches beyond them.
namespace Map {

struct Ellipsoid
{
    double a = 0; // semi-major axis, metres
    double f = 0; // flattening
};

// GRS80, the ellipsoid of RGF93 and Lambert-93 (WGS84's differs by 0.1 mm in the semi-minor axis).
inline constexpr Ellipsoid Grs80{6378137.0, 1 / 298.257222101};

// The length, metres, of the shortest line between `from` and `to` on `ellipsoid` (Vincenty's inverse
// formula, to 0.1 mm). Points nearly opposite on the Earth, where the formula may not settle, get its last
// step: never two castles of one map.
double geodesicDistance(const GeoPoint &from, const GeoPoint &to, const Ellipsoid &ellipsoid = Grs80);

} // namespace Map
