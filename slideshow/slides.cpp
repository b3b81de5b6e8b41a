#include "slides.h"

#include "catalogue/regions.h"

QByteArray slideText(const TCastle &castle, QByteArrayView region)
{
    const RegionInfo *info = findRegion(region);
    if (info && info->showsCountry)
        return castle.Name + " (" + castle.Country + ")";
    return castle.Name;
}
