#pragma once

#include <QPoint>
#include <QRect>

// Where a window whose frame is `frame` goes to be whole inside `available`: where it is when it
// fits, else moved just enough along each axis. A window larger than the area on an axis starts
// where the area starts, so its title bar and left edge stay reachable.
QPoint placeWhole(const QRect &frame, const QRect &available);
