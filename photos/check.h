#pragma once

#include "checkfacts.h"

#include <QList>
#include <QString>
#include <QStringList>

class Console;

// "tourelix-photos check [FOLDER]": reads a folder as the program would and says, in French, what
// will go wrong in play and how to mend it.

enum class Severity {
    Note,    // how things stand
    Warning, // plays without an error box, but likely not as meant
    Error,   // gives an error box in play
};

struct Finding
{
    Severity severity = Severity::Note;
    QString text;
    QStringList fixes;   // exact corrections, any one of which will do
    qsizetype count = 1; // the problems it stands for: a group of like ones counts each
    QStringList names{}; // those a group stands for, listed in full on demand

    friend bool operator==(const Finding &, const Finding &) = default;
};

struct ReportSection
{
    QString title;
    QList<Finding> findings;
    QString fix; // one correction for every problem of the section

    friend bool operator==(const ReportSection &, const ReportSection &) = default;
};

// The report on a folder: the catalogue, then the photos, grouped by kind of problem.
QList<ReportSection> buildReport(const FolderFacts &facts);
bool hasErrors(const QList<ReportSection> &report);
// The lines printed; `quiet` keeps only the problems and their fixes; `detail` names every entry of a
// group (every castle without a photo) in a section of its own before the verdict.
QStringList formatReport(const QList<ReportSection> &report, bool quiet, bool detail = false);

// Writes the report on `folder`, only its problems when `quiet`, each group named in full when `detail`
// or in the window; returns the exit code.
int checkFolder(const QString &folder, bool quiet, Console &console, bool detail = false);
