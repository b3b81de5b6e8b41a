#pragma once

#include <Qt>

// What a mark says: a castle of the list, or an answer of a quiz. Each kind has its own shape, so that
// colour is never the only clue: a plain mark is a disc, a right answer a triangle, a wrong one a cross.
enum class MarkKind { Plain, Right, Wrong };

namespace Map {

// What MapView reads of each row of its model (column 0). A row whose PlaceRole holds no GeoPoint has no mark.
// Its name is NameRole, or Qt::DisplayRole when that is empty; what a screen reader says after the name is
// Qt::AccessibleDescriptionRole.
enum MarkRole {
    NameRole = Qt::UserRole + 1, // QString
    PlaceRole,                   // GeoPoint
    KindRole,                    // int, a MarkKind; Plain when none
    LabelRole,                   // QString: a word drawn beside the mark (whose answer it is), or none
    // A second place of the row, marked plainly with a line to the row's own mark (a wrong answer's castle):
    // choosing it chooses the row.
    LinkedPlaceRole,       // GeoPoint
    LinkedNameRole,        // QString
    LinkedDescriptionRole, // QString
    // Models that add roles of their own start here.
    FirstFreeRole = Qt::UserRole + 32
};

} // namespace Map
