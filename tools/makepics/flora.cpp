#include "painting.h"

#include <QLinearGradient>
#include <QPolygonF>

#include <algorithm>

namespace Demo {

namespace {

void paintConifer(QPainter &p, const Sky &sky, double x, double baseY, double height, const QColor &colour, double haze)
{
    const double w = height * 0.42;
    p.setBrush(surface(sky, QColor(80, 60, 44), haze));
    p.drawRect(QRectF(x - w * 0.06, baseY - height * 0.12, w * 0.12, height * 0.12));
    constexpr int tiers = 4;
    QPolygonF left, right;
    for (int k = 0; k < tiers; ++k) {
        const double t0 = static_cast<double>(k) / tiers;
        const double reach = w / 2 * (1.0 - t0 * 0.8);
        const double y0 = baseY - height * (0.08 + 0.92 * t0);
        const double y1 = baseY - height * (0.08 + 0.92 * (k + 1) / tiers) + height * 0.1;
        left << QPointF(x - reach, y0) << QPointF(x - reach * 0.45, std::min(y0, y1));
        right << QPointF(x + reach, y0) << QPointF(x + reach * 0.45, std::min(y0, y1));
    }
    QPolygonF lightHalf, darkHalf;
    lightHalf << QPointF(x, baseY - height * 0.08);
    darkHalf << QPointF(x, baseY - height * 0.08);
    const QPolygonF &lightSide = sky.lightFromLeft ? left : right;
    const QPolygonF &darkSide = sky.lightFromLeft ? right : left;
    for (const QPointF &pt : lightSide)
        lightHalf << pt;
    for (const QPointF &pt : darkSide)
        darkHalf << pt;
    lightHalf << QPointF(x, baseY - height);
    darkHalf << QPointF(x, baseY - height);
    p.setBrush(surface(sky, colour, haze, 1.1));
    p.drawPolygon(lightHalf);
    p.setBrush(surface(sky, colour, haze, sky.contrast * 0.95));
    p.drawPolygon(darkHalf);
}

void paintBroadleaf(QPainter &p, const Sky &sky, Rng &rng, double x, double baseY, double size, const QColor &colour,
                    double haze)
{
    p.setBrush(surface(sky, QColor(86, 64, 46), haze));
    p.drawRect(QRectF(x - size * 0.05, baseY - size * 0.45, size * 0.1, size * 0.45));
    const QPointF crown(x, baseY - size * 0.68);
    const double side = sky.lightFromLeft ? -1.0 : 1.0;
    QPainterPath dark, light;
    const int n = rng.intRange(3, 5);
    for (int i = 0; i < n; ++i) {
        const double dx = size * rng.range(-0.22, 0.22);
        const double dy = size * rng.range(-0.2, 0.12);
        const double r = size * rng.range(0.22, 0.32);
        dark.addEllipse(crown + QPointF(dx, dy), r, r * 0.92);
        light.addEllipse(crown + QPointF(dx + side * r * 0.25, dy - r * 0.28), r * 0.55, r * 0.5);
    }
    dark.setFillRule(Qt::WindingFill);
    light.setFillRule(Qt::WindingFill);
    p.fillPath(dark, surface(sky, colour, haze, sky.contrast));
    p.fillPath(light, surface(sky, colour, haze, 1.08));
}

void paintCypress(QPainter &p, const Sky &sky, double x, double baseY, double height, const QColor &colour, double haze)
{
    const double w = height * 0.2;
    QPainterPath shape;
    shape.moveTo(x, baseY - height);
    shape.cubicTo(x + w * 0.9, baseY - height * 0.6, x + w * 0.7, baseY - height * 0.1, x, baseY);
    shape.cubicTo(x - w * 0.7, baseY - height * 0.1, x - w * 0.9, baseY - height * 0.6, x, baseY - height);
    QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
    g.setColorAt(sky.lightFromLeft ? 0 : 1, surface(sky, colour, haze, 1.15));
    g.setColorAt(sky.lightFromLeft ? 1 : 0, surface(sky, colour, haze, sky.contrast * 0.9));
    p.fillPath(shape, g);
}

} // namespace

void paintTree(QPainter &p, const Scene &scene, Rng &rng, double x, double baseY, double size, double haze)
{
    const Sky &sky = scene.sky;
    const Land &land = scene.land;
    const double r = rng.unit();
    switch (land.flora) {
    case Flora::Conifers:
        paintConifer(p, sky, x, baseY, size * 1.3, r < 0.5 ? land.foliageDark : scaled(land.foliageDark, 1.2), haze);
        return;
    case Flora::Broadleaf:
        paintBroadleaf(p, sky, rng, x, baseY, size, r < 0.6 ? land.foliage : scaled(land.foliageDark, 1.15), haze);
        return;
    case Flora::Mixed:
        if (r < 0.45)
            paintConifer(p, sky, x, baseY, size * 1.3, land.foliageDark, haze);
        else
            paintBroadleaf(p, sky, rng, x, baseY, size, land.foliage, haze);
        return;
    case Flora::Southern:
        if (r < 0.4)
            paintCypress(p, sky, x, baseY, size * 1.4, land.foliageDark, haze);
        else
            paintBroadleaf(p, sky, rng, x, baseY, size * 0.9, scaled(land.foliage, 0.9), haze);
        return;
    }
}

void paintBush(QPainter &p, const Scene &scene, Rng &rng, double x, double y, double size, double haze)
{
    const Sky &sky = scene.sky;
    const double r = size * rng.range(0.45, 0.9);
    const double dy = size * rng.range(-0.1, 0.3);
    p.setBrush(surface(sky, scene.land.foliageDark, haze, sky.contrast * 1.1));
    p.drawEllipse(QPointF(x, y + dy), r, r * 0.7);
    p.setBrush(surface(sky, scene.land.foliage, haze, 0.95));
    p.drawEllipse(QPointF(x + (sky.lightFromLeft ? -r : r) * 0.25, y + dy - r * 0.2), r * 0.55, r * 0.4);
}

} // namespace Demo
