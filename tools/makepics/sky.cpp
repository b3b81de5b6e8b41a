#include "painting.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace Demo {

namespace {

void paintStars(QPainter &p, const Scene &scene, Rng &rng)
{
    const double w = scene.size.width();
    const double h = scene.size.height();
    const double horizonY = scene.land.horizonY;
    const int count = static_cast<int>(w * h / 900.0);
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0, w);
        const double fall = rng.unit();
        const double y = horizonY * fall * rng.unit();
        const double bright = rng.range(0.25, 1.0);
        const double size = rng.chance(0.12) ? 1.6 : 0.9;
        const int alpha = static_cast<int>(255 * bright * (1.0 - y / horizonY));
        p.setBrush(QColor(255, 250, 235, std::clamp(alpha, 0, 255)));
        p.drawEllipse(QPointF(x, y), size * h / 600.0 + 0.35, size * h / 600.0 + 0.35);
    }
}

void paintSun(QPainter &p, const Scene &scene)
{
    const Sky &sky = scene.sky;
    const double h = scene.size.height();
    const double r = h * (sky.daylight == Daylight::Day ? 0.04 : 0.055);
    const QColor core = sky.daylight == Daylight::Day      ? QColor(255, 252, 236)
                        : sky.daylight == Daylight::Golden ? QColor(255, 232, 170)
                                                           : QColor(255, 178, 96);
    const double glow = h * (sky.daylight == Daylight::Day ? 0.28 : 0.45);
    QRadialGradient g(sky.light, glow);
    g.setColorAt(0, withAlpha(core, 150));
    g.setColorAt(0.25, withAlpha(core, 50));
    g.setColorAt(1, withAlpha(core, 0));
    p.fillRect(QRectF(sky.light.x() - glow, sky.light.y() - glow, 2 * glow, 2 * glow), g);
    p.setBrush(core);
    p.drawEllipse(sky.light, r, r);
}

void paintMoon(QPainter &p, const Sky &sky)
{
    const double r = sky.moonRadius;
    const QColor light(238, 232, 206);
    QRadialGradient g(sky.light, r * 6);
    g.setColorAt(0, withAlpha(light, 70));
    g.setColorAt(1, withAlpha(light, 0));
    p.fillRect(QRectF(sky.light.x() - r * 6, sky.light.y() - r * 6, r * 12, r * 12), g);
    QPainterPath disc;
    disc.addEllipse(sky.light, r, r);
    if (sky.moonBite != 0) {
        QPainterPath bite;
        bite.addEllipse(sky.light + QPointF(r * sky.moonBite, -r * 0.15), r, r);
        disc = disc.subtracted(bite);
    }
    p.fillPath(disc, light);
}

void paintCloud(QPainter &p, const Sky &sky, Rng &rng, const Cloud &c)
{
    QColor top, bottom;
    switch (sky.daylight) {
    case Daylight::Day:
        top = QColor(255, 255, 255, 235);
        bottom = QColor(196, 206, 222, 225);
        break;
    case Daylight::Golden:
        top = QColor(255, 236, 212, 230);
        bottom = QColor(186, 168, 172, 220);
        break;
    case Daylight::Dusk:
        top = QColor(252, 176, 128, 220);
        bottom = QColor(118, 70, 100, 215);
        break;
    case Daylight::Overcast:
        top = QColor(206, 208, 212, 220);
        bottom = QColor(146, 152, 160, 220);
        break;
    case Daylight::Night:
        top = QColor(70, 80, 112, 200);
        bottom = QColor(30, 38, 66, 200);
        break;
    }
    QPainterPath cloud;
    if (c.streak) {
        cloud.addEllipse(c.centre, c.width / 2, c.height / 2);
        const int n = rng.intRange(1, 3);
        for (int i = 0; i < n; ++i) {
            const double dx = c.width * rng.range(-0.3, 0.3);
            const double dy = c.height * rng.range(-0.4, 0.2);
            const double wr = c.width * rng.range(0.2, 0.35);
            cloud.addEllipse(c.centre + QPointF(dx, dy), wr, c.height * 0.45);
        }
    } else {
        const int n = rng.intRange(4, 7);
        cloud.addEllipse(c.centre + QPointF(0, c.height * 0.1), c.width / 2, c.height * 0.28);
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) / n;
            const double bump = 1.0 - std::abs(t - 0.5) * 1.3;
            const double r = c.height * bump * rng.range(0.45, 0.7);
            const double x = c.centre.x() - c.width * 0.42 + c.width * 0.84 * t;
            const double y = c.centre.y() + c.height * 0.12 - r * rng.range(0.5, 0.9);
            cloud.addEllipse(QPointF(x, y), r, r);
        }
    }
    cloud.setFillRule(Qt::WindingFill);
    const QRectF box = cloud.boundingRect();
    QLinearGradient g(0, box.top(), 0, box.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(cloud, g);
}

} // namespace

void paintSky(QPainter &p, const Scene &scene)
{
    const Sky &sky = scene.sky;
    Rng rng = detailRng(scene, Layer::Sky);
    QLinearGradient g(0, 0, 0, scene.land.horizonY);
    g.setColorAt(0, sky.top);
    g.setColorAt(0.6, sky.middle);
    g.setColorAt(1, sky.horizon);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(scene.size)), g);
    if (sky.daylight == Daylight::Night) {
        paintStars(p, scene, rng);
        paintMoon(p, sky);
    } else if (sky.daylight != Daylight::Overcast) {
        paintSun(p, scene);
    }
    for (const Cloud &cloud : sky.clouds)
        paintCloud(p, sky, rng, cloud);
}

} // namespace Demo
