#pragma once

#include <QByteArrayView>
#include <QString>

// "./pics/<name>.jpg" relative to the working directory, with "/" and "\" in the name taken as
// directory separators so that photos may sit in sub-folders.
QString photoPath(QByteArrayView name);
