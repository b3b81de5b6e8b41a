#pragma once

#include <QByteArray>
#include <QList>

// One catalogue entry. Text stays as the file's raw UTF-8 bytes: names are compared byte for byte
// and double as photo file names, so nothing may be lost in a round trip through QString.
struct TCastle
{
    QByteArray Country;
    QByteArray Name;

    friend bool operator==(const TCastle &, const TCastle &) = default;
};

// Implicitly shared: assigning a list shares its entries, as the quiz and slideshow lists do.
using TCastles = QList<TCastle>;
