#include "regions.h"

const RegionInfo *findRegion(QByteArrayView key)
{
    for (const RegionInfo &info : Regions)
        if (key == QByteArrayView(info.key))
            return &info;
    return nullptr;
}

QList<QByteArray> regionCountries(RegionId id)
{
    return QByteArray(region(id).countries).split(' ');
}
