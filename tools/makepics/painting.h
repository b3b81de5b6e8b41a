#pragma once
// The layers of paintScene(), back to front, and what they share.
#include "rng.h"
#include "scene.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace Demo {

// Each layer draws its small details (stars, leaves, stones, ripples) from a stream of its own, so
// that a change to one layer leaves the details of the others where they were.
enum class Layer { Sky, Distance, Ground, Building, Bushes, Water, Foreground };
Rng detailRng(const Scene &scene, Layer layer);

QColor mix(const QColor &a, const QColor &b, double t);
QColor scaled(const QColor &c, double f);
QColor withAlpha(QColor c, int alpha);
// A colour in the hour's light.
QColor lit(const Sky &sky, const QColor &c);
// A lit colour, darkened by shade and faded by haze into the horizon.
QColor surface(const Sky &sky, const QColor &c, double haze, double shade = 1.0);

QPainterPath archPath(const QRectF &r);

// A tree of the land's flora.
void paintTree(QPainter &p, const Scene &scene, Rng &rng, double x, double baseY, double size, double haze);
void paintBush(QPainter &p, const Scene &scene, Rng &rng, double x, double y, double size, double haze);

void paintSky(QPainter &p, const Scene &scene);
// Mountains or far hills, and the middle hills with their trees.
void paintDistance(QPainter &p, const Scene &scene);
// The hill, cliff, plain or shore under the building.
void paintGround(QPainter &p, const Scene &scene);
void paintBuilding(QPainter &p, const Scene &scene);
// Shrubs at the foot of the walls on a hill or a cliff.
void paintBushes(QPainter &p, const Scene &scene);
// The lake or moat, from the picture so far mirrored at the waterline (at the picture's pixels, which
// its device pixel ratio maps to the scene's).
void paintWater(QPainter &p, const Scene &scene, const QImage &mirror);
void paintForeground(QPainter &p, const Scene &scene);

} // namespace Demo
