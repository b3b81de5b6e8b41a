#pragma once

#include "lcl/asidefile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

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

// A photo and its double-size file, which go together: both are written aside and checked before either
// replaces what is there, so that a double-size place that cannot take its file (a folder, a link) fails
// the photo too, and nothing is replaced. Without a double-size image, the double-size file there, made
// from another photo, goes with the photo it no longer matches.
class PhotoPair
{
public:
    // Throws Error naming the file at fault, as PhotoFile does.
    PhotoPair(const QString &folder, const QString &path, const QByteArray &photo, const QByteArray &doubled);

    // Puts the photo in place, then the double-size file (or removes the one left). Throws Error.
    void commitPhoto();
    void commitDoubled();

private:
    QString m_doubledPath;
    PhotoFile m_photo;
    std::optional<PhotoFile> m_doubled;
};

// Writes `jpeg` at `path` through a PhotoFile.
void writePhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg);

// The JPEG of `image`, opaque, at the quality every written photo has. Throws Error.
QByteArray encodeJpeg(const QImage &image);

// The temporary files a killed writer left in the quiz folder `folder`: beside castles.txt, and anywhere
// under pics/.
QList<Lcl::LeftTemporary> folderTemporaries(const QString &folder);

// Removes those of them older than a day (see Lcl::removeOldTemporaries); returns how many.
qsizetype removeOldTemporaries(const QString &folder);
