#pragma once
// Laying out a building, a step of describeScene().
#include "scene.h"

#include <QSizeF>

namespace Demo {

class Rng;

// How a castle's towers look, chosen once for all of them.
struct TowerStyle
{
    enum class Roofs { Cones, Crenels, Mixed };
    double roundBias = 0.5; // the chance that a tower is round
    double coneRatio = 1.6;
    Roofs roofs = Roofs::Cones;
};

// Fills building.parts, back to front, and building.gateX. Returns how high the top of a hill or cliff must
// come for the building to stand on it.
double planBuilding(Rng &rng, QSizeF size, const TowerStyle &style, const Land &land, Building &building);

} // namespace Demo
