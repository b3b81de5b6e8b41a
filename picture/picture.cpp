#include "picture.h"

#include "jpeg.h"
#include "lcl/error.h"
#include "lcl/files.h"
#include "photoerror.h"
#include "whole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

namespace {

// Maps a rectangle of the upright picture back to the stored (encoded) orientation.
QRect toStored(const QRect &upright, QSize stored, QImageIOHandler::Transformations transformation)
{
    QTransform t; // stored -> upright, as QImageReader applies it
    QSize size = stored;
    if (transformation & QImageIOHandler::TransformationMirror)
        t = t * QTransform(-1, 0, 0, 1, size.width(), 0);
    if (transformation & QImageIOHandler::TransformationFlip)
        t = t * QTransform(1, 0, 0, -1, 0, size.height());
    if (transformation & QImageIOHandler::TransformationRotate90) {
        t = t * QTransform(0, 1, -1, 0, size.height(), 0);
        size.transpose();
    }
    return t.inverted().mapRect(QRectF(upright)).toAlignedRect();
}

} // namespace

QImage turnUpright(QImage image, QImageIOHandler::Transformations transformation)
{
    const bool mirror = transformation & QImageIOHandler::TransformationMirror;
    const bool flip = transformation & QImageIOHandler::TransformationFlip;
    if (mirror || flip)
        image = image.mirrored(mirror, flip);
    if (transformation & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

QSize uprightSize(QSize stored, QImageIOHandler::Transformations transformation)
{
    return transformation & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

Placement centredPlacement(QSize full, QSize viewport, int scale)
{
    // Truncating division, so an odd excess splits the same way for larger and smaller pictures.
    const auto offset = [scale](int view, int picture) { return scale * ((scale * view - picture) / (2 * scale)); };
    const QPoint topLeft(offset(viewport.width(), full.width()), offset(viewport.height(), full.height()));
    const QRect visible = QRect(-topLeft, viewport * scale).intersected(QRect(QPoint(0, 0), full));
    return {visible, visible.topLeft() + topLeft};
}

QByteArray formatForFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe" || suffix == u"jfif")
        return "jpeg";
    if (suffix == u"tif")
        return "tiff";
    static const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    const QByteArray format = suffix.toLatin1();
    return supported.contains(format) ? format : QByteArray();
}

namespace {

Picture loadScaled(const QString &path, QSize viewport, int scale)
{
    const QByteArray format = formatForFileName(path);
    if (format == "jpeg") {
        Jpeg::Header header;
        Placement place;
        const QImage visible = Jpeg::decode(
            path,
            [&place, viewport, scale](const Jpeg::Header &found) {
                place = centredPlacement(uprightSize(found.size, found.transformation), viewport, scale);
                return toStored(place.source, found.size, found.transformation);
            },
            &header);
        Picture picture;
        picture.fullSize = uprightSize(header.size, header.transformation);
        if (!visible.isNull()) {
            picture.image = turnUpright(visible, header.transformation);
            picture.topLeft = place.target;
        }
        return picture;
    }

    QString reason;
    Lcl::OpenFile opened = Lcl::openRegularFile(path, &reason);
    if (!opened.isOpen())
        throw Error(photoLoadError(path, reason));
    if (format.isEmpty())
        throw Error(photoLoadError(path, QStringLiteral("extension d'image inconnue")));
    QFile file;
    if (!file.open(opened.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw Error(photoLoadError(path, file.errorString()));

    if (const QString reason = notWholeReason(file, format); !reason.isEmpty())
        throw Error(photoLoadError(path, reason));
    if (!file.seek(0))
        throw Error(photoLoadError(path, file.errorString()));
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(MaxDecodedBytes >> 20));
    if (!reader.canRead())
        throw Error(photoLoadError(
            path, QStringLiteral("ce n'est pas une image %1 valide").arg(QString::fromLatin1(format).toUpper())));

    const QSize stored = reader.size();
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const QSize upright = uprightSize(stored, transformation);
    if (stored.isValid() && qint64(stored.width()) * stored.height() * 4 > MaxDecodedBytes)
        throw Error(photoLoadError(
            path,
            QStringLiteral("dimensions déraisonnables (%1 × %2 pixels)").arg(stored.width()).arg(stored.height())));

    Picture picture;
    picture.fullSize = upright;
    QImage image;
    if (stored.isValid() && reader.supportsOption(QImageIOHandler::ClipRect)) {
        const Placement place = centredPlacement(upright, viewport, scale);
        if (place.source.isEmpty())
            return picture;
        reader.setClipRect(toStored(place.source, stored, transformation));
        if (!reader.read(&image))
            throw Error(photoLoadError(path, reader.errorString()));
        picture.image = turnUpright(image, transformation);
        picture.topLeft = place.target;
    } else {
        // The whole picture is decoded as stored; only its visible part is turned upright, so that
        // no second picture of its size is made.
        if (!reader.read(&image))
            throw Error(photoLoadError(path, reader.errorString()));
        picture.fullSize = uprightSize(image.size(), transformation);
        const Placement place = centredPlacement(picture.fullSize, viewport, scale);
        picture.image = turnUpright(image.copy(toStored(place.source, image.size(), transformation)), transformation);
        picture.topLeft = place.target;
    }
    return picture;
}

} // namespace

Picture loadPicture(const QString &path, QSize viewport)
{
    return loadScaled(path, viewport, 1);
}

QString doubleSizePath(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype separator = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(QDir::separator()));
    if (dot <= separator)
        return path + QStringLiteral("@2x");
    return path.first(dot) + QStringLiteral("@2x") + path.sliced(dot);
}

Picture loadPhoto(const QString &path, QSize viewport, qreal ratio)
{
    if (ratio <= 1)
        return loadPicture(path, viewport);
    const QString doubled = doubleSizePath(path);
    // The 1x photo is what the quiz asks for; the double-size file only sharpens it.
    if (!Lcl::fileExists(path) || !Lcl::fileExists(doubled))
        return loadPicture(path, viewport);
    Picture picture;
    try {
        picture = loadScaled(doubled, viewport, 2);
    } catch (const Error &) {
        return loadPicture(path, viewport); // a broken double-size file is for check to report
    }
    picture.topLeft /= 2;
    if (ratio < 2 && !picture.image.isNull()) {
        picture.image = picture.image.scaled((QSizeF(picture.image.size()) * ratio / 2).toSize().expandedTo({1, 1}),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.image.setDevicePixelRatio(ratio);
    } else {
        picture.image.setDevicePixelRatio(2);
    }
    return picture;
}
