/*
 * Merges overlapping marks by repeated passes over pairs of items, starting with one item for each
 * point. An item's centre and radius come from its current members, so each comparison takes
 * account of the merges before it. Every point ends in exactly one group.
 */
#include "markgroups.h"

#include <algorithm>

namespace Map {

QList<MarkGroup> groupMarks(const QList<QPointF> &points, double markRadius, double groupRadius, int alone)
{
    struct Item
    {
        QList<int> members;
        // Kept instead of the centre so that each mark weighs the same: x at 0, 2 and 10 gives 4,
        // whichever pair merged first.
        QPointF sum;
        QPointF centre() const { return sum / double(members.size()); }
    };
    QList<Item> items;
    items.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        items.append({{i}, points[i]});
    const auto radius = [&](const Item &item) { return item.members.size() > 1 ? groupRadius : markRadius; };
    // Passes over every pair until one merges nothing: a merge moves a group's centre and widens its reach,
    // which may make it overlap one it cleared before.
    for (bool merged = true; merged;) {
        merged = false;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].members.first() == alone)
                continue;
            for (qsizetype j = i + 1; j < items.size();) {
                const QPointF offset = items[j].centre() - items[i].centre();
                const double reach = radius(items[i]) + radius(items[j]);
                if (items[j].members.first() == alone ||
                    offset.x() * offset.x() + offset.y() * offset.y() >= reach * reach) {
                    ++j;
                    continue;
                }
                items[i].members += items[j].members;
                items[i].sum += items[j].sum;
                // The next item moves into place j, so j stays and that item meets the group's new
                // centre.
                items.removeAt(j);
                merged = true;
            }
        }
    }
    QList<MarkGroup> groups;
    groups.reserve(items.size());
    for (Item &item : items) {
        // A later pass can append a lower index after a higher one, as in 0, 2, 1.
        std::sort(item.members.begin(), item.members.end());
        groups.append({item.members, item.centre()});
    }
    std::sort(groups.begin(), groups.end(),
              [](const MarkGroup &a, const MarkGroup &b) { return a.members.first() < b.members.first(); });
    return groups;
}

} // namespace Map
