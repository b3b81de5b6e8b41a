#include "photofile.h"

#include "lcl/asidefile.h"
#include "lcl/error.h"
#include "picture/fit.h"
#include "picture/picture.h"

#include <QBuffer>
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
