#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where a castle's photo in the folder played comes from, as far as the folder tells.
enum class PhotoOrigin {
    Credited, // downloaded with its credit in pics/credits.tsv
    Demo,     // painted, carrying the demo mark
    Own,      // any other photo: the player's own
    Missing,  // no photo
};

struct CastlePhoto
{
    QByteArray name;
    QString regions; // the lists it is asked in, "Luxembourg, Benelux"
    PhotoOrigin origin = PhotoOrigin::Missing;
    QString author; // of a credited photo
    QString licence;
    bool hasCard = false; // pics/fiches.tsv holds its card
    bool placed = false;  // and the card tells where it stands
};

// What a quiz folder holds, castle by castle: read from the file system only (the photos' first bytes and
// the credits and cards files), never decoding a photo, so that it is quick enough to read again after each change.
struct FolderState
{
    QString folder;
    QString catalogueError;     // why the catalogue could not be read; then no castles are listed
    QStringList creditProblems; // the credits file or some of its lines could not be read
    QStringList cardProblems;   // the same for the cards file
    bool writable = true;       // pics/, or the folder without it, can take a photo
    QList<CastlePhoto> castles; // each name once, in the full list's order

    qsizetype count(PhotoOrigin origin) const;
};

FolderState readFolderState(const QString &folder);

// "163 châteaux : 12 photos réelles créditées, 140 photos de démonstration, 3 photos à vous, 8 châteaux sans
// photo.", then a line for each problem with the credits or the cards, and one when the folder is read-only.
QString folderSummary(const FolderState &state);

// How the table names an origin: "réelle, créditée", "démonstration", "à vous", "aucune".
QString originText(PhotoOrigin origin);

// How the table tells a castle's card: "lieu connu", "sans lieu" (a card without a place), "—" (none).
QString cardText(const CastlePhoto &castle);
