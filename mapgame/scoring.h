#pragma once

#include <QRectF>
#include <QString>

// How a castle placed on the map is scored and told, free of widgets.
namespace MapGame {

inline constexpr int MaxPoints = 100;

// The length, metres on the ellipsoid, of the diagonal of a region's frame (Lambert-93 metres, as
// Map::regionFrame gives it): what a distance is measured against, so that a region's points do not depend
// on its size. 0 for an empty frame.
double regionSpan(const QRectF &frame);

// The points for a castle placed `distance` metres from its place on a region `span` metres across: all of
// them within 1 % of the span (a click on the mark itself), then half as many every further 5 %.
int placingPoints(double distance, double span);

// A distance as players read it: "12 km", "0,4 km" (one decimal below 10 km), "moins de 0,1 km".
QString distanceText(double metres);
// "1 point", "0 point", "42 points".
QString pointsText(int points);

// The question for a castle named as the catalogue names it: "Où se trouve le Château de Vianden ?",
// "Où se trouve la Citadelle de Namur ?", "Où se trouve Gravensteen ?".
QString whereIsQuestion(const QString &name);

} // namespace MapGame
