#pragma once

#include "catalogue/readcastles.h"
#include "lcl/asidefile.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What "tourelix-photos check" reads of a folder, as the program would read it, before it says anything.

// The catalogue as the program reads it, line by line, in memory bounded whatever the file holds.
struct CatalogueFacts
{
    // How many lines of each list are named in a finding before "…".
    static constexpr qsizetype LinesKept = 10;

    QString shownPath; // for the report
    QString error;     // the reader's message when it could not read the file
    // The lines whose entries the program can ask for, and the first LinesKept + 1 left out of each
    // list for its length.
    QList<CatalogueLine> lines;
    std::array<qsizetype, Regions.size()> filled{}; // entries each list was given, those left out included
    std::array<qsizetype, 3> beneluxCountries{};    // Benelux entries marked "L", "B" and "NL"
    QList<qsizetype> emptyLines;                    // the numbers of the first LinesKept + 1
    qsizetype emptyLineCount = 0;
    qsizetype ctrlZLine = 0; // the line a Ctrl-Z ended the text on; 0 when none did
    qint64 bytesAfterCtrlZ = 0;
};

// One entry's photo as the program would load it.
struct PhotoFacts
{
    QByteArray name;
    QString file;        // the photo's path under pics/, with "/" between folders
    bool exists = false; // a file the program would open
    bool folder = false; // a folder stands at the photo's path
    QString error;       // why it does not load; empty when it loads
    QByteArray format;   // what the file holds, told by its content ("jpeg", "png"...), when it does not load
    QSize size;          // upright, when it loads
    // Its double-size file for dense screens ("NAME@2x.jpg"), loaded the same way when it is there.
    bool doubleExists = false;
    QString doubleError{};
    QSize doubleSize{};
};

// pics/fiches.tsv, the castles' cards, as the program reads it.
struct CardsFacts
{
    bool exists = false;
    qsizetype cards = 0;  // of the castles in play
    qsizetype placed = 0; // of them, with a place
    QStringList problems; // each line left out
    QString error;        // why the file could not be read at all
};

struct FolderFacts
{
    QString folder; // as the user named it: the commands of the report name it the same way
    CatalogueFacts catalogue;
    bool picsFolder = false;
    QList<PhotoFacts> photos;     // one per name the program can ask for, in catalogue order
    QStringList files;            // every file under pics/, relative to it, sorted
    bool blankPhotoLoads = false; // "pics/.jpg" loads, so nameless entries show it instead of failing
    bool stopped = false;         // the watch stopped the reading: the photos are not all there
    CardsFacts cards{};
    // Files a killed writer left, their paths relative to the folder with "/" between folders.
    QList<Lcl::LeftTemporary> temporaries{};
};

// Told before each photo is read, with the number of photos to read; returns false to stop.
using PhotoWatch = std::function<bool(const QByteArray &name, qsizetype total)>;

// Reads the catalogue at `path` through the program's reader.
CatalogueFacts readCatalogueFacts(const QString &path, const QString &shownPath);
// Reads a folder: its catalogue, then every photo through the program's loader.
FolderFacts gatherFacts(const QString &folder, const PhotoWatch &beforePhoto = {});

// Whether the line's entry is in a list the program asks from, within the list's length.
bool inPlay(const CatalogueLine &line);

// The path of an entry's photo under the folder's pics/, with "/" between folders.
QString photoUnderPics(const QString &folder, QByteArrayView name);

// Where `relative` (a path under the folder) is, as the report shows it in texts and commands.
QString shownPath(const QString &folder, const QString &relative);
