#pragma once

#include <QByteArrayView>
#include <QString>

// "./pics/<name>.jpg" relative to the working directory, with "/" and "\" in the name taken as
// directory separators so that photos may sit in sub-folders.
QString photoPath(QByteArrayView name);

// The same path under `folder` instead of the working directory: "<folder>/pics/<name>.jpg".
QString photoPath(const QString &folder, QByteArrayView name);

// Whether the photo path of `name` would lead out of pics/: a ".." among the parts the separators
// make. Tools that write photos refuse such names.
bool leadsOutOfPics(QByteArrayView name);
