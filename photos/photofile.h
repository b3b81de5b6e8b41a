#pragma once

#include "lcl/asidefile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A photo on its way into pics/: written beside its place under a temporary name, read back whole by
// the quiz's own loader, and only then put in place by a rename. Whatever fails, a photo already
// there stays as it was, and nothing is written through a link.
class PhotoFile
{
public:
    // Writes `jpeg` for `path`, which lies under the quiz folder `folder`, and checks it. Throws Error
    // naming `path`, in French: a link on the way, a name the file system cannot hold (a NUL byte, too
    // long), a system failure (a full disk…), or a photo the quiz's loader refuses.
    PhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg);

    // Puts the photo in place of whatever was at `path`. Throws Error naming it.
    void commit();

private:
    Lcl::AsideFile m_file;
};

// Writes `jpeg` at `path` through a PhotoFile.
void writePhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg);

// The JPEG of `image`, opaque, at the quality every written photo has. Throws Error.
QByteArray encodeJpeg(const QImage &image);
