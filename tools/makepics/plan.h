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

// Fills building.parts, back to front, and building.gateX.
void planBuilding(Rng &rng, QSizeF size, const TowerStyle &style, const Land &land, Building &building);

} // namespace Demo
