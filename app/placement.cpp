#include "placement.h"

#include <algorithm>

namespace {

int placeOnAxis(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

QPoint placeWhole(const QRect &frame, const QRect &available)
{
    return {placeOnAxis(frame.x(), frame.width(), available.x(), available.width()),
            placeOnAxis(frame.y(), frame.height(), available.y(), available.height())};
}
