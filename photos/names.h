#pragma once

#include "catalogue/castle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// How photo files are matched to catalogue names: by a key that leaves out case, accents (after
// Unicode decomposition), punctuation and spacing. Extensions are taken off before.
QString matchKey(QStringView name);

// A path without its last extension: "2019/Vianden.JPG" gives "2019/Vianden"; a dot in a folder's
// name or at the start of the file's name is no extension.
QString withoutExtension(const QString &path);

// What differs between a file name and the one wanted, in French, most telling first: "extension
// « .JPG »", "accents décomposés", "majuscules et minuscules", "espaces"... Both are paths with
// their extensions; empty when they are the same.
QStringList differences(const QString &file, const QString &wanted);

// A file whose name misses the photo wanted only by what `differences` tells.
struct NearMiss
{
    QString file;
    QStringList differences;

    friend bool operator==(const NearMiss &, const NearMiss &) = default;
};

// The files (paths relative to one folder) whose key is that of `wanted`, a path relative to the same
// folder, and which are not `wanted` itself.
QList<NearMiss> nearMisses(const QString &wanted, const QStringList &files);

// `text` quoted for a POSIX shell, so that a command shown can be pasted as it is. A direction control
// in it (U+202E…) is written by printf's octal escapes, so that the command shows as it runs.
QString shellQuoted(const QString &text);

// The names the program can ask for, each once: those of the first list in its order, then those the
// others add.
QList<QByteArray> catalogueNames(const QList<TCastles> &lists);
