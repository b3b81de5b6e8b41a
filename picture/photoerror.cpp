#include "photoerror.h"

#include "lcl/error.h"

QString photoLoadError(const QString &path, const QString &reason)
{
    return fileErrorMessage(QStringLiteral("Impossible de charger la photo"), path, reason);
}
