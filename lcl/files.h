#pragma once

#include <QString>

namespace Lcl {

// Whether a file is there to be read at `path`: links are followed, and a directory is no file.
bool fileExists(const QString &path);

} // namespace Lcl
