#include "files.h"

#include <QFileInfo>

namespace Lcl {

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

} // namespace Lcl
