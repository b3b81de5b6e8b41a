#include "photofile.h"

#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace {

// A JPEG has no transparency: what shows through is white, as on a page.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

PhotoFile::PhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg)
    : m_file(QStringLiteral("Impossible d'écrire la photo"), folder, path, jpeg)
{
    // The quiz must show it whole: a photo cut short, past the decoding limits or unreadable stops here.
    try {
        loadPicture(m_file.temporaryPath(), PhotoFrame);
    } catch (const Error &e) {
        const qsizetype cut = e.message().indexOf(QStringLiteral(" » : "));
        m_file.fail(QStringLiteral("le quiz ne pourrait pas la lire (%1)")
                        .arg(cut < 0 ? e.message() : e.message().mid(cut + 5)));
    }
}

void PhotoFile::commit()
{
    m_file.commit();
}

PhotoPair::PhotoPair(const QString &folder, const QString &path, const QByteArray &photo, const QByteArray &doubled)
    : m_doubledPath(doubleSizePath(path)), m_photo(folder, path, photo)
{
    if (!doubled.isEmpty()) {
        m_doubled.emplace(folder, m_doubledPath, doubled);
        return;
    }
    // Removed later, it must be removable: a link goes (never what it points to), a folder cannot.
    if (const QFileInfo left(m_doubledPath); left.isDir() && !left.isSymLink())
        throw Error(fileErrorMessage(QStringLiteral("Impossible de retirer la photo"), m_doubledPath,
                                     QStringLiteral("c'est un dossier")));
}

void PhotoPair::commitPhoto()
{
    m_photo.commit();
}

void PhotoPair::commitDoubled()
{
    if (m_doubled) {
        m_doubled->commit();
        return;
    }
    if (!QFileInfo(m_doubledPath).isSymLink() && !QFileInfo::exists(m_doubledPath))
        return;
    QFile left(m_doubledPath);
    if (!left.remove())
        throw Error(
            fileErrorMessage(QStringLiteral("Impossible de retirer la photo"), m_doubledPath, left.errorString()));
}

void writePhotoFile(const QString &folder, const QString &path, const QByteArray &jpeg)
{
    PhotoFile(folder, path, jpeg).commit();
}

QByteArray encodeJpeg(const QImage &image)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    if (!writer.write(opaque(image)))
        throw Error(QStringLiteral("photo impossible à encoder en JPEG (%1)").arg(writer.errorString()));
    return out.data();
}

QList<Lcl::LeftTemporary> folderTemporaries(const QString &folder)
{
    return Lcl::leftTemporaries(folder, false) +
           Lcl::leftTemporaries(QDir(folder).filePath(QStringLiteral("pics")), true);
}

qsizetype removeOldTemporaries(const QString &folder)
{
    return Lcl::removeOldTemporaries(folderTemporaries(folder)).size();
}
