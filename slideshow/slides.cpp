#include "slides.h"

QByteArray slideText(const TCastle &castle, RegionId region)
{
    if (::region(region).showsCountry)
        return castle.Name + " (" + castle.Country + ")";
    return castle.Name;
}
