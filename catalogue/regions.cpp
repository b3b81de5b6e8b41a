#include "regions.h"

std::optional<RegionId> findRegion(QByteArrayView key)
{
    for (std::size_t i = 0; i < Regions.size(); ++i)
        if (key == QByteArrayView(Regions[i].key))
            return static_cast<RegionId>(i);
    return std::nullopt;
}

QList<QByteArray> regionCountries(RegionId id)
{
    return QByteArray(region(id).countries).split(' ');
}
