#pragma once

#include "catalogue/regions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// The map's countries and borders, projected once in Lambert-93 metres (x east, y north: a QRectF's top()
// is its southern edge). Read from the file tools/mapdata.py writes (its header describes the format).
namespace Map {

struct Country
{
    QByteArray code;        // ISO 3166 alpha-3, as the catalogue's first column ("FRA", "LUX"…)
    QString name;           // in English
    QList<QPolygonF> rings; // filled even-odd: holes are rings too
    QRectF bounds;          // of all its rings
};

struct Geography
{
    QList<Country> countries;
    QList<QPolygonF> borders; // lines that two countries share, open
    QRectF bounds;            // of every ring

    const Country *country(QByteArrayView code) const;
};

// Limits of the reader: the built-in file is far below them.
inline constexpr qsizetype MaxMapBytes = 4 * 1024 * 1024;
inline constexpr qsizetype MaxMapPoints = 500000;

// Reads the text of a map file; `name` is what an error calls it. Throws Error on a bad file, naming the line.
Geography readGeography(QByteArrayView text, const QString &name);

// The map built into the program (":/tourelix/map.txt"), read once.
const Geography &builtInGeography();

// A region's frame: the bounds of its countries with a margin, in metres. Empty when the map lacks them.
QRectF regionFrame(const Geography &geography, RegionId region);

} // namespace Map
