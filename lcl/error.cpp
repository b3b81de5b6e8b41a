#include "error.h"

#include <QDir>
#include <QFileInfo>

QString fileErrorMessage(const QString &what, const QString &path, const QString &reason)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return QStringLiteral("%1 « %2 » : %3").arg(what, shown, reason);
}
