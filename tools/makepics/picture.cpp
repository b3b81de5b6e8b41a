#include "painting.h"

#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace Demo {

namespace {

void paintVignette(QPainter &p, QSizeF size)
{
    QRadialGradient g(QPointF(size.width() / 2, size.height() / 2), std::hypot(size.width(), size.height()) * 0.6);
    g.setColorAt(0.6, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(QRectF(QPointF(0, 0), size), g);
}

// What lies above the waterline, upside down, for the water to reflect.
QImage mirrorAbove(const QImage &image, double waterY)
{
    const int axis = static_cast<int>(std::lround(waterY * image.devicePixelRatio()));
    const int depth = std::min(axis, image.height() - axis);
    if (depth <= 0)
        return {};
    return image.copy(0, axis - depth, image.width(), depth).mirrored(false, true);
}

} // namespace

QImage paintScene(const Scene &scene, int scale)
{
    if (scene.size.isEmpty())
        return {};
    QImage image(scene.size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale); // painted in the scene's own coordinates
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        paintSky(p, scene);
        paintDistance(p, scene);
        paintGround(p, scene);
        paintBuilding(p, scene);
        paintBushes(p, scene);
    }
    const QImage mirror = scene.land.lake || scene.land.moat ? mirrorAbove(image, scene.land.waterY) : QImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (!mirror.isNull())
        paintWater(p, scene, mirror);
    paintForeground(p, scene);
    paintVignette(p, QSizeF(scene.size));
    p.end();
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace Demo

QImage paintCastleScene(QByteArrayView name, QSize size, int scale)
{
    if (size.isEmpty())
        return {};
    return Demo::paintScene(Demo::describeScene(name, size), scale);
}
