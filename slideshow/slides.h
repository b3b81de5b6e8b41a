#pragma once

#include "catalogue/castle.h"
#include "catalogue/regions.h"

// The text under a slide: the castle's name, followed by its country in parentheses in the regions
// that mix countries.
QByteArray slideText(const TCastle &castle, RegionId region);
