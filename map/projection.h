#pragma once

#include "geo/geopoint.h"

#include <QPointF>

// The conformal conic projection of French maps, in IGN's own form (NT/G 71, "Projection cartographique
// conique conforme de Lambert"): with L the isometric latitude,
//   X = Xs + c·exp(−nL)·sin(n(λ − λc)),   Y = Ys − c·exp(−nL)·cos(n(λ − λc)).
// Angles in radians inside; the program's points are in degrees.
namespace Map {

// The isometric latitude of `phi` (radians) on an ellipsoid of first eccentricity `e` (IGN ALG0001).
double isometricLatitude(double phi, double e);
// Its inverse: the latitude, radians, whose isometric latitude is `l`, to within `epsilon` (IGN ALG0002).
double latitudeFromIsometric(double l, double e, double epsilon = 1e-11);

// A longitude and latitude in radians.
struct Angles
{
    double lambda = 0;
    double phi = 0;
};

struct ConicConformal
{
    double e = 0;       // first eccentricity of the ellipsoid
    double n = 0;       // exponent of the projection
    double c = 0;       // constant of the projection, metres
    double lambdaC = 0; // longitude of the central meridian, radians
    double xs = 0;      // coordinates of the pole, metres
    double ys = 0;

    // Easting and northing, metres, of the point at `lambda`, `phi` (radians) (IGN ALG0003).
    QPointF project(double lambda, double phi) const;
    // The longitude and latitude of the point at easting and northing `xy`, metres (IGN ALG0004).
    Angles unproject(const QPointF &xy, double epsilon = 1e-11) const;

    // The secant projection of an ellipsoid (semi-major axis `a`, eccentricity `e`) whose parallels `phi1`
    // and `phi2` keep their length, with origin `lambda0`, `phi0` at `x0`, `y0` (IGN ALG0054).
    static ConicConformal secant(double a, double e, double lambda0, double phi0, double phi1, double phi2, double x0,
                                 double y0);
};

// Lambert-93: GRS80, parallels 44° and 49° N, origin 46.5° N 3° E at (700 000 m, 6 600 000 m).
const ConicConformal &lambert93();

// Lambert-93 easting and northing, metres, of a point given in decimal degrees (RGF93, as WGS84 for a map).
QPointF toLambert93(double latitude, double longitude);
// The point, in decimal degrees, at Lambert-93 easting and northing `metres`: where a click on the map falls.
GeoPoint fromLambert93(const QPointF &metres);

} // namespace Map
