/*
 * Finds the length of a geodesic by repeating a correction to the longitude difference on an
 * auxiliary sphere until it settles, then scaling the resulting arc to metres with a series that
 * accounts for the flattening.
 */
#include "geodesic.h"

#include <cmath>
#include <numbers>

namespace Map {

double geodesicDistance(const GeoPoint &from, const GeoPoint &to, const Ellipsoid &ellipsoid)
{
    // T. Vincenty, "Direct and inverse solutions of geodesics on the ellipsoid with application of nested
    // equations", Survey Review XXIII (176), 1975: the iteration on the auxiliary sphere, then the series.
    constexpr double degree = std::numbers::pi / 180;
    const double a = ellipsoid.a, f = ellipsoid.f, b = a * (1 - f);
    // Reduced latitudes: the angles that carry points of the ellipsoid onto the auxiliary sphere.
    const double u1 = std::atan((1 - f) * std::tan(from.latitude * degree));
    const double u2 = std::atan((1 - f) * std::tan(to.latitude * degree));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1), sinU2 = std::sin(u2), cosU2 = std::cos(u2);
    // Wraps the difference into -180 to 180 degrees, so the line takes the short way round: from
    // 179 to -179 is 2 degrees, not -358.
    const double l = std::remainder((to.longitude - from.longitude) * degree, 2 * std::numbers::pi);

    double lambda = l;
    double sinSigma = 0, cosSigma = 1, sigma = 0, cos2Alpha = 1, cos2SigmaM = 0;
    // The bound ends the loop where the correction keeps swinging; otherwise it stops once the
    // change is below 1e-12 radian, a few micrometres on the ground.
    for (int step = 0; step < 200; ++step) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
        // This return also protects the division by sinSigma below.
        if (sinSigma == 0)
            return 0; // the same point
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        // The squared cosine of the line's azimuth at the equator: 1 along a meridian, 0 along the
        // equator.
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        // On the equator the line's midpoint term vanishes.
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double c = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = l + (1 - c) * f * sinAlpha *
                         (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        if (std::abs(lambda - previous) < 1e-12)
            break;
    }
    // Along the equator u2Big is 0, so bigA is 1 and deltaSigma 0. There lambda settles at l / (1
    // - f), and b * sigma comes to a * l: one degree gives about 111319.49 m on GRS80.
    const double u2Big = cos2Alpha * (a * a - b * b) / (b * b);
    const double bigA = 1 + u2Big / 16384 * (4096 + u2Big * (-768 + u2Big * (320 - 175 * u2Big)));
    const double bigB = u2Big / 1024 * (256 + u2Big * (-128 + u2Big * (74 - 47 * u2Big)));
    const double deltaSigma = bigB * sinSigma *
                              (cos2SigmaM + bigB / 4 *
                                                (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                                                 bigB / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                                                     (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    return b * bigA * (sigma - deltaSigma);
}

} // namespace Map
