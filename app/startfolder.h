#pragma once

#include "wikimedia/wikimedia.h"

#include <QByteArrayList>
#include <QString>

// What the command line of `tourelix` leaves to do before the window is made.
struct StartOutcome
{
    int exitCode = -1; // -1: the window is to be made; otherwise the program ends with it
    QString output;    // for the standard output (the help, the version)
    QString error;     // for the standard error, in French
    // The services the window's "Photos des châteaux" downloads from (--wikidata-api, --commons-api, --wikipedia-api).
    Wikimedia::Services services;
    // Qt's -platform and -display, when given: where the window is to be shown.
    QString platform, display;
};

// Reads the command line (`arguments`: the program's, bytes as the system gives them, the program
// first): the help, the version, or the folder to play, which becomes the working directory so that
// the catalogue and pics/ are found there: FOLDER, whatever bytes name it, the player's own folder
// (made on first use from the bundled data beside `programFolder`), or the current folder, as always,
// when none is named. With it, the addresses of the photo services. Qt's own options (-session,
// -platform, -style…) are let through for QApplication, which takes them later.
StartOutcome prepareStart(const QByteArrayList &arguments, const QString &programFolder);
