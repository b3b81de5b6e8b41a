#include "projection.h"

#include <cmath>
#include <numbers>

namespace Map {

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// The radius of curvature in the prime vertical times cos(phi): the radius of the parallel (IGN ALG0021).
double parallelRadius(double phi, double a, double e)
{
    const double s = e * std::sin(phi);
    return a * std::cos(phi) / std::sqrt(1 - s * s);
}

} // namespace

double isometricLatitude(double phi, double e)
{
    const double s = e * std::sin(phi);
    return std::log(std::tan(std::numbers::pi / 4 + phi / 2) * std::pow((1 - s) / (1 + s), e / 2));
}

double latitudeFromIsometric(double l, double e, double epsilon)
{
    // A fixed point that converges in a handful of steps on any Earth ellipsoid; the bound keeps a NaN from
    // looping.
    const double expL = std::exp(l);
    double phi = 2 * std::atan(expL) - std::numbers::pi / 2;
    for (int step = 0; step < 100; ++step) {
        const double s = e * std::sin(phi);
        const double next = 2 * std::atan(std::pow((1 + s) / (1 - s), e / 2) * expL) - std::numbers::pi / 2;
        const bool done = std::abs(next - phi) < epsilon;
        phi = next;
        if (done)
            break;
    }
    return phi;
}

QPointF ConicConformal::project(double lambda, double phi) const
{
    const double radius = c * std::exp(-n * isometricLatitude(phi, e));
    const double angle = n * (lambda - lambdaC);
    return {xs + radius * std::sin(angle), ys - radius * std::cos(angle)};
}

Angles ConicConformal::unproject(const QPointF &xy, double epsilon) const
{
    const double dx = xy.x() - xs, dy = xy.y() - ys;
    // As IGN writes it, so that a cone of the south (n and c negative) comes back too.
    const double gamma = std::atan(dx / -dy);
    const double l = -std::log(std::abs(std::hypot(dx, dy) / c)) / n;
    return {lambdaC + gamma / n, latitudeFromIsometric(l, e, epsilon)};
}

ConicConformal ConicConformal::secant(double a, double e, double lambda0, double phi0, double phi1, double phi2,
                                      double x0, double y0)
{
    const double r1 = parallelRadius(phi1, a, e);
    const double l1 = isometricLatitude(phi1, e);
    ConicConformal p;
    p.e = e;
    p.n = std::log(parallelRadius(phi2, a, e) / r1) / (l1 - isometricLatitude(phi2, e));
    p.c = r1 * std::exp(p.n * l1) / p.n;
    p.lambdaC = lambda0;
    p.xs = x0;
    // At the pole as origin the pole is the origin itself.
    p.ys = std::abs(phi0 - std::numbers::pi / 2) < 1e-12 ? y0 : y0 + p.c * std::exp(-p.n * isometricLatitude(phi0, e));
    return p;
}

const ConicConformal &lambert93()
{
    static const ConicConformal projection = [] {
        constexpr double a = 6378137.0; // GRS80
        constexpr double flattening = 1 / 298.257222101;
        const double e = std::sqrt(flattening * (2 - flattening));
        return ConicConformal::secant(a, e, radians(3), radians(46.5), radians(44), radians(49), 700000, 6600000);
    }();
    return projection;
}

QPointF toLambert93(double latitude, double longitude)
{
    return lambert93().project(radians(longitude), radians(latitude));
}

GeoPoint fromLambert93(const QPointF &metres)
{
    const Angles angles = lambert93().unproject(metres);
    return {angles.phi * 180 / std::numbers::pi, angles.lambda * 180 / std::numbers::pi};
}

} // namespace Map
