#pragma once

#include <QList>
#include <QPointF>

namespace Map {

// Marks that stand too close to be told apart, drawn as one.
struct MarkGroup
{
    QList<int> members; // the marks' indices, ascending; one for a mark that stands apart
    QPointF centre;     // the mean of their points
};

// The marks at `points` as groups, each apart from the others: two overlap when they stand closer than the sum
// of their radii, `markRadius` for a lone mark and `groupRadius` for a group (in the points' unit), and overlapping
// ones are merged until none is left. The mark `alone` (-1 for none) is never merged. In the order of each
// group's first mark.
QList<MarkGroup> groupMarks(const QList<QPointF> &points, double markRadius, double groupRadius, int alone = -1);

} // namespace Map
