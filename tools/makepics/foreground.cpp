#include "painting.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace Demo {

void paintWater(QPainter &p, const Scene &scene, const QImage &mirror)
{
    const Sky &sky = scene.sky;
    const Land &land = scene.land;
    const double u = scene.building.unit;
    const double w = scene.size.width();
    const double h = scene.size.height();
    Rng rng = detailRng(scene, Layer::Water);
    QPainterPath water;
    double bottom = h;
    if (land.moat) {
        const double xl = land.ground.left - u * 2;
        const double xr = land.ground.right + u * 2;
        water.addRoundedRect(QRectF(xl, land.waterY, xr - xl, land.moatBottom - land.waterY), u, u);
        water.addRect(QRectF(xl, land.waterY, xr - xl, u * 1.2));
        water.setFillRule(Qt::WindingFill);
        bottom = land.moatBottom;
    } else {
        water.addRect(QRectF(0, land.waterY, w, h - land.waterY));
    }
    const double depth = bottom - land.waterY;
    constexpr double tau = 6.283185307179586;
    const double phase = rng.range(0, tau);
    const double wobble = u * rng.range(0.15, 0.4) * (land.moat ? 0.4 : 1.0);
    p.save();
    p.setClipPath(water);
    // The mirror has the picture's pixels, which may be finer than the scene's.
    const double s = mirror.devicePixelRatio();
    const int rows = static_cast<int>(std::lround(mirror.height() / s));
    for (int y = 0; y < rows; y += 2) {
        const double t = y / std::max(1.0, depth);
        const double dx = wobble * (0.3 + t) * std::sin(phase + y * 0.45);
        p.drawImage(QPointF(dx, land.waterY + y), mirror, QRectF(0, y * s, w * s, 2 * s));
    }
    const QColor deep = lit(sky, mix(sky.horizon, QColor(30, 60, 76), 0.55));
    QLinearGradient g(0, land.waterY, 0, bottom);
    g.setColorAt(0, withAlpha(deep, 90));
    g.setColorAt(1, withAlpha(scaled(deep, 0.8), 170));
    p.fillPath(water, g);
    // ripples catch the sky
    const QColor glint = withAlpha(mix(sky.horizon, QColor(255, 255, 255), 0.4), 110);
    const int ripples = static_cast<int>(depth * w / 700);
    for (int i = 0; i < ripples; ++i) {
        const double ry = land.waterY + depth * std::pow(rng.unit(), 0.7);
        const double rx = rng.range(0, w);
        const double len = u * rng.range(0.8, 3.0) * (0.5 + (ry - land.waterY) / depth);
        p.fillRect(QRectF(rx, ry, len, std::max(0.7, h / 400.0)), glint);
    }
    p.fillRect(QRectF(0, land.waterY, w, std::max(1.0, h / 300.0)), withAlpha(glint, 90));
    p.restore();
}

void paintForeground(QPainter &p, const Scene &scene)
{
    const Sky &sky = scene.sky;
    const Land &land = scene.land;
    const Foreground &near = scene.foreground;
    const double w = scene.size.width();
    const double h = scene.size.height();
    Rng rng = detailRng(scene, Layer::Foreground);
    const QColor grass = scaled(land.grass, 0.72);
    if (near.shore) {
        const Shore &shore = *near.shore;
        const double edge = shore.left ? 0 : w;
        const double dir = shore.left ? 1 : -1;
        QPainterPath bank;
        bank.moveTo(edge, h);
        bank.lineTo(edge, h - shore.rise);
        bank.cubicTo(edge + dir * shore.reach * 0.5, h - shore.rise, edge + dir * shore.reach * 0.8,
                     h - shore.rise * 0.3, edge + dir * shore.reach, h);
        bank.closeSubpath();
        p.fillPath(bank, lit(sky, grass));
        p.setPen(QPen(lit(sky, scaled(land.foliage, 0.8)), std::max(1.0, h / 300.0)));
        const int reeds = rng.intRange(8, 18);
        for (int i = 0; i < reeds; ++i) {
            const double rx = edge + dir * shore.reach * rng.range(0.3, 1.0);
            const double rh = h * rng.range(0.04, 0.09);
            const double lean = rh * rng.range(-0.2, 0.2);
            p.drawLine(QPointF(rx, h - shore.rise * 0.2), QPointF(rx + lean, h - shore.rise * 0.2 - rh));
        }
        p.setPen(Qt::NoPen);
        if (shore.tree)
            paintTree(p, scene, rng, shore.tree->x, shore.tree->baseY, shore.tree->size, 0);
    } else if (!land.lake) {
        QPainterPath ground;
        ground.moveTo(0, h);
        ground.lineTo(0, near.groundY);
        ground.quadTo(w / 2, near.groundY + near.bulge * 2, w, near.groundY - near.bulge);
        ground.lineTo(w, h);
        ground.closeSubpath();
        p.fillPath(ground, lit(sky, grass));
    }
    for (const Tree &tree : near.trees)
        paintTree(p, scene, rng, tree.x, tree.baseY, tree.size, 0);
}

} // namespace Demo
