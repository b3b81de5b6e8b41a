#pragma once

#include "catalogue/castle.h"

// The text under a slide: the castle's name, followed by its country in parentheses in the regions
// that mix countries.
QByteArray slideText(const TCastle &castle, QByteArrayView region);

// Whether a photo file is there to load: a directory at the path is not, a link to a file is.
bool photoExists(const QString &path);
