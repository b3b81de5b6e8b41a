#pragma once

#include "geo/geopoint.h"
#include "picture/fit.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class Console;

// "tourelix-photos import SOURCE [FOLDER]": makes FOLDER's pics/ from photos with any names.

// Which photo goes to which catalogue name. Photos are paths relative to the folder searched; a photo
// is matched by the key of its path, then by that of its file name alone (see matchKey).
struct ImportPlan
{
    struct Match
    {
        QString photo;
        QByteArray name;
        friend bool operator==(const Match &, const Match &) = default;
    };
    struct Ambiguous // one photo, several names
    {
        QString photo;
        QList<QByteArray> names;
        friend bool operator==(const Ambiguous &, const Ambiguous &) = default;
    };
    struct Crowded // one name, several photos
    {
        QByteArray name;
        QStringList photos;
        friend bool operator==(const Crowded &, const Crowded &) = default;
    };

    QList<Match> matches;
    QStringList unmatched;
    QList<Ambiguous> ambiguous;
    QList<Crowded> crowded;
};

// Matches each photo to one name, or lists it; never guesses. Names are distinct.
ImportPlan planImport(const QStringList &photos, const QList<QByteArray> &names);

// A photo read upright and fitted into a frame.
struct FittedPhoto
{
    QImage image;
    QSize original;                // upright, before fitting
    QByteArray format;             // told by the file's content
    bool turned = false;           // its EXIF orientation turned it
    std::optional<GeoPoint> place; // where a JPEG says it was taken (EXIF GPS)
};

// Reads a photo of any size and format the installed image plugins read, upright by its EXIF
// orientation, scaled down to fit `frame`. A JPEG is decoded at a reduced scale, never whole when
// it is larger than the frame. Throws Error naming the file.
FittedPhoto readFitted(const QString &path, QSize frame = PhotoFrame);

// The photo and its double-size image from one read for the double-size frame (readFitted with
// DoublePhotoFrame): `doubled` is null when the picture has not twice the photo's pixels, never enlarged.
// `*AsRead` tells that an image is the picture itself: a JPEG, upright, unscaled.
struct BothSizes
{
    QImage photo;
    QImage doubled;
    bool photoAsRead = false;
    bool doubledAsRead = false;
};
BothSizes bothSizes(const FittedPhoto &read);

// Writes `image` as a JPEG at `path` through a PhotoFile (checked by the quiz's loader, put in place by
// a rename), making its folders; no link is followed from `folder` down (from the photo's own folder
// when empty). Throws Error naming the file.
void writeJpeg(const QImage &image, const QString &path, const QString &folder = {});

// What one import does.
struct ImportSettings
{
    QString source;                       // a folder of photos (its subfolders too), or one photo
    QString folder = QStringLiteral("."); // holds castles.txt; receives pics/
    bool force = false;                   // replace the photos already there (a demo photo always is)
    bool dryRun = false;                  // say what would be done, write nothing
};

// Makes the folder's pics/ from the photos of `settings.source`, whatever their names; returns the exit code.
int importPhotos(const ImportSettings &settings, Console &console);
