#pragma once

#include "wikimedia/wikimedia.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

class Console;

// What one run of "tourelix-photos fetch" does.
struct FetchSettings
{
    QString folder = QStringLiteral("."); // holds castles.txt and pics/
    bool force = false;                   // replace photos that are already there
    Wikimedia::Services services;
    Wikimedia::RetryPolicy retry;
    int timeoutMs = 30'000;          // of silence, for one request
    int deadlineMs = 60'000;         // for one request, whatever comes
    int batch = Wikimedia::MaxBatch; // ids or titles asked in one call (1 asks one by one)
};

// Fills the folder's pics/ with freely licensed photos and their credits; returns the exit code.
int fetchPhotos(const FetchSettings &settings, Console &console);

// Where the catalogue that ships with the program is read from: a resource built into it, so that
// the command has it wherever it runs from.
inline constexpr char BundledCatalogue[] = ":/tourelix/castles.txt";
