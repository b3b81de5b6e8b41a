#include "painting.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Demo {

namespace {

// The hills' line as heights along the picture's width, and the hills filled below it.
std::vector<double> paintHills(QPainter &p, const Scene &scene, const Waves &waves, double haze, const QColor &colour)
{
    const double w = scene.size.width();
    const double h = scene.size.height();
    constexpr int n = 49;
    std::vector<double> profile(n);
    QPainterPath path;
    path.moveTo(-2, h);
    for (int i = 0; i < n; ++i) {
        const double x = -2 + (w + 4) * i / (n - 1);
        const double y = waves.baseY - waves.amplitude * (0.6 * std::sin(waves.frequency[0] * x + waves.phase[0]) +
                                                          0.3 * std::sin(waves.frequency[1] * x + waves.phase[1]) +
                                                          0.12 * std::sin(waves.frequency[2] * x + waves.phase[2]));
        profile[i] = y;
        path.lineTo(x, y);
    }
    path.lineTo(w + 2, h);
    path.closeSubpath();
    QLinearGradient g(0, waves.baseY - waves.amplitude, 0, waves.baseY + h * 0.15);
    g.setColorAt(0, surface(scene.sky, scaled(colour, 1.05), haze));
    g.setColorAt(1, surface(scene.sky, scaled(colour, 0.82), haze * 0.7));
    p.fillPath(path, g);
    return profile;
}

// Trees standing on such a line.
void paintTreeRow(QPainter &p, const Scene &scene, Rng &rng, const std::vector<double> &profile, int count, double size,
                  double haze)
{
    const double w = scene.size.width();
    const int n = static_cast<int>(profile.size());
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0, w);
        const double f = std::clamp((x + 2) / (w + 4) * (n - 1), 0.0, n - 1.001);
        const int k = static_cast<int>(f);
        const double y = profile[k] + (profile[k + 1] - profile[k]) * (f - k);
        const double s = size * rng.range(0.7, 1.2);
        const double sink = s * rng.range(0.05, 0.6);
        paintTree(p, scene, rng, x, y + sink, s, haze);
    }
}

void paintMountains(QPainter &p, const Scene &scene, Rng &rng, const Range &range)
{
    const double w = scene.size.width();
    const double h = scene.size.height();
    const Sky &sky = scene.sky;
    // midpoint displacement: each halving of the steps adds jaggedness, less at each level
    constexpr int n = 65;
    std::array<double, n> v{};
    v[0] = rng.unit();
    v[n - 1] = rng.unit();
    double amp = 1.0;
    for (int step = n - 1; step > 1; step /= 2) {
        for (int i = step / 2; i < n; i += step)
            v[i] = (v[i - step / 2] + v[i + step / 2]) / 2 + rng.range(-amp, amp);
        amp *= range.roughness;
    }
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double low = *lo;
    const double span = std::max(1e-6, *hi - *lo);
    QPolygonF ridge;
    for (int i = 0; i < n; ++i) {
        const double t = (v[i] - low) / span;
        ridge << QPointF(-w * 0.02 + w * 1.04 * i / (n - 1), range.baseY - range.height * (0.15 + 0.85 * t));
    }
    QPainterPath body;
    body.moveTo(ridge.first().x(), h);
    for (const QPointF &pt : ridge)
        body.lineTo(pt);
    body.lineTo(ridge.last().x(), h);
    body.closeSubpath();
    QLinearGradient g(0, range.baseY - range.height, 0, range.baseY);
    g.setColorAt(0, surface(sky, scene.land.mountain, range.haze));
    g.setColorAt(1, surface(sky, scene.land.mountain, std::min(1.0, range.haze + 0.2)));
    p.fillPath(body, g);

    if (range.snow) {
        QPolygonF cap;
        std::vector<double> lower(n);
        for (int i = 0; i < n; ++i) {
            const double jag = range.height * rng.range(-0.06, 0.06);
            lower[i] = std::max(ridge[i].y(), range.snowLine + jag);
            cap << ridge[i];
        }
        for (int i = n - 1; i >= 0; --i)
            cap << QPointF(ridge[i].x(), lower[i]);
        p.setBrush(surface(sky, QColor(246, 248, 252), range.haze * 0.8));
        p.drawPolygon(cap);
    }

    // Shadowed flanks make peaks read as volumes instead of a flat cut-out.
    QPainterPath shade;
    const int dir = sky.lightFromLeft ? 1 : -1;
    for (int i = 1; i < n - 1; ++i) {
        if (!(ridge[i].y() < ridge[i - 1].y() && ridge[i].y() < ridge[i + 1].y()))
            continue;
        int j = i;
        while (j + dir > 0 && j + dir < n - 1 && ridge[j + dir].y() >= ridge[j].y())
            j += dir;
        if (j == i)
            continue;
        QPolygonF flank;
        for (int k = i; k != j + dir; k += dir)
            flank << ridge[k];
        const double foot = ridge[i].x() + (ridge[j].x() - ridge[i].x()) * 0.25;
        flank << QPointF(foot, range.baseY + 2);
        shade.addPolygon(flank);
        shade.closeSubpath();
    }
    shade.setFillRule(Qt::WindingFill);
    p.fillPath(shade, QColor(0, 0, 20, static_cast<int>(70 * (1.0 - range.haze) * (2.0 - sky.contrast) / 1.3)));
}

// A nearer wooded rise hides where the building's hill or cliff meets the plain.
void paintSkirt(QPainter &p, const Scene &scene, Rng &rng)
{
    const Ground &ground = scene.land.ground;
    if (!ground.skirt)
        return;
    const double haze = scene.building.haze * 0.4;
    const std::vector<double> skirt = paintHills(p, scene, *ground.skirt, haze, scaled(scene.land.grass, 0.92));
    paintTreeRow(p, scene, rng, skirt, ground.skirtTrees, scene.building.unit * 1.9, haze);
}

void paintHill(QPainter &p, const Scene &scene, Rng &rng)
{
    const Sky &sky = scene.sky;
    const Ground &ground = scene.land.ground;
    const Building &building = scene.building;
    const double u = building.unit;
    const double haze = building.haze;
    const double xl = ground.left;
    const double xr = ground.right;
    const double top = ground.top;
    const double foot = ground.foot;
    const double spreadL = ground.spreadLeft;
    const double spreadR = ground.spreadRight;
    const double h = scene.size.height();
    QPainterPath hill;
    hill.moveTo(xl - spreadL, h);
    hill.lineTo(xl - spreadL, foot);
    hill.cubicTo(xl - spreadL * 0.45, foot, xl - spreadL * 0.4, top, xl, top);
    hill.lineTo(xr, top);
    hill.cubicTo(xr + spreadR * 0.4, top, xr + spreadR * 0.45, foot, xr + spreadR, foot);
    hill.lineTo(xr + spreadR, h);
    hill.closeSubpath();
    QLinearGradient g(0, top, 0, foot);
    g.setColorAt(0, surface(sky, scaled(scene.land.grass, 1.06), haze));
    g.setColorAt(1, surface(sky, scaled(scene.land.grass, 0.85), haze * 0.5));
    p.fillPath(hill, g);
    // shading the far flank rounds the hill
    QLinearGradient s(xl - spreadL, 0, xr + spreadR, 0);
    s.setColorAt(sky.lightFromLeft ? 0.55 : 0.45, QColor(0, 0, 0, 0));
    s.setColorAt(sky.lightFromLeft ? 1.0 : 0.0, QColor(0, 0, 20, 70));
    p.fillPath(hill, s);
    // meadow patches break up the large slope
    p.save();
    p.setClipPath(hill);
    const int patches = rng.intRange(3, 6);
    for (int i = 0; i < patches; ++i) {
        const double px = rng.range(xl - spreadL, xr + spreadR);
        const double py = rng.range(top + u * 2, foot);
        const double pw = building.halfWidth * rng.range(0.3, 0.7);
        const bool lighter = rng.chance(0.5);
        QRadialGradient soft(QPointF(px, py), pw);
        const QColor c = lighter ? QColor(255, 250, 200, 40) : QColor(0, 24, 0, 45);
        soft.setColorAt(0, c);
        soft.setColorAt(1, withAlpha(c, 0));
        p.setBrush(soft);
        p.setTransform(QTransform(1, 0, 0, 0.35, 0, py * 0.65));
        p.drawEllipse(QPointF(px, py), pw, pw);
        p.resetTransform();
    }
    p.restore();
    const int trees = rng.intRange(4, 12);
    for (int i = 0; i < trees; ++i) {
        const bool left = rng.chance(0.5);
        const double t = rng.range(0.25, 1.0);
        const double x = left ? xl - spreadL * t * 0.8 : xr + spreadR * t * 0.8;
        const double y = top + (foot - top) * std::min(1.0, t * 1.1) + u * 0.5;
        const double size = u * rng.range(1.3, 2.2);
        paintTree(p, scene, rng, x, y, size, haze);
    }
    paintSkirt(p, scene, rng);
}

void paintCliff(QPainter &p, const Scene &scene, Rng &rng)
{
    const Sky &sky = scene.sky;
    const Ground &ground = scene.land.ground;
    const double u = scene.building.unit;
    const double haze = scene.building.haze;
    const double h = scene.size.height();
    const double xl = ground.left;
    const double xr = ground.right;
    const double top = ground.top;
    const double foot = ground.foot;
    const QPolygonF &leftSide = ground.cliffLeft;
    const QPolygonF &rightSide = ground.cliffRight;
    QPolygonF outline;
    outline << QPointF(xl, top) << QPointF(xr, top);
    for (const QPointF &pt : rightSide)
        outline << pt;
    outline << QPointF(rightSide.last().x(), h) << QPointF(leftSide.last().x(), h);
    for (auto i = leftSide.size() - 1; i >= 0; --i)
        outline << leftSide[i];
    QPainterPath rock;
    rock.addPolygon(outline);
    rock.closeSubpath();
    QLinearGradient g(0, top, 0, foot);
    g.setColorAt(0, surface(sky, scaled(scene.land.rock, 1.08), haze));
    g.setColorAt(1, surface(sky, scaled(scene.land.rock, 0.78), haze));
    p.fillPath(rock, g);

    p.save();
    p.setClipPath(rock);
    // lit and shaded facets make the mass read as rock rather than a mound
    const double x0 = leftSide.last().x();
    const double x1 = rightSide.last().x();
    const int facets = rng.intRange(7, 12);
    const QColor light(255, 246, 226, 34);
    const QColor dark(0, 0, 20, 60);
    for (int i = 0; i < facets; ++i) {
        const double fx = rng.range(x0, x1);
        const double fy = top + (foot - top) * rng.range(-0.1, 0.6);
        const double fw = u * rng.range(0.8, 2.2);
        const double fh = (foot - top) * rng.range(0.3, 0.7);
        const double lean = u * rng.range(-0.6, 0.6);
        const QPointF crestTop(fx, fy);
        const QPointF crestFoot(fx + lean, fy + fh);
        QPolygonF a, b;
        a << crestTop << crestFoot << QPointF(fx + lean - fw * 0.5, fy + fh * 0.85)
          << QPointF(fx - fw * 0.5, fy + fw * 0.4);
        b << crestTop << crestFoot << QPointF(fx + lean + fw * 0.5, fy + fh * 0.85)
          << QPointF(fx + fw * 0.5, fy + fw * 0.4);
        p.setBrush(sky.lightFromLeft ? light : dark);
        p.drawPolygon(a);
        p.setBrush(sky.lightFromLeft ? dark : light);
        p.drawPolygon(b);
    }
    p.setPen(QPen(QColor(0, 0, 0, 45), std::max(0.8, u * 0.1)));
    const int strata = rng.intRange(2, 4);
    for (int i = 0; i < strata; ++i) {
        const double sy = top + (foot - top) * (i + 1) / (strata + 1.5);
        const double tilt = u * rng.range(-0.8, 0.8);
        p.drawLine(QPointF(x0, sy - tilt), QPointF(x1, sy + tilt));
    }
    p.setPen(Qt::NoPen);
    QPolygonF flank;
    const QPolygonF &darkSide = sky.lightFromLeft ? rightSide : leftSide;
    const double edge = sky.lightFromLeft ? xr : xl;
    const double inward = sky.lightFromLeft ? -1.0 : 1.0;
    const double halfW = scene.building.halfWidth;
    flank << QPointF(edge, top);
    for (const QPointF &pt : darkSide)
        flank << pt;
    flank << QPointF(darkSide.last().x(), h) << QPointF(darkSide.last().x() + inward * halfW * 0.8, h)
          << QPointF(edge + inward * halfW * 0.2, top + (foot - top) * 0.35);
    p.setBrush(QColor(0, 0, 16, 70));
    p.drawPolygon(flank);
    p.restore();
    const int tufts = rng.intRange(2, 6);
    for (int i = 0; i < tufts; ++i) {
        const double tx = rng.range(x0 + u, x1 - u);
        const double ty = top + (foot - top) * rng.range(0.3, 0.9);
        paintBush(p, scene, rng, tx, ty, u * 0.7, haze);
    }
    paintSkirt(p, scene, rng);
}

void paintPlain(QPainter &p, const Scene &scene, Rng &rng)
{
    const Sky &sky = scene.sky;
    const Land &land = scene.land;
    const Building &building = scene.building;
    const double u = building.unit;
    const double haze = building.haze;
    const double base = building.base;
    const double w = scene.size.width();
    const double h = scene.size.height();
    QLinearGradient g(0, base - u, 0, h);
    g.setColorAt(0, surface(sky, land.grass, haze + 0.1));
    g.setColorAt(1, surface(sky, scaled(land.grass, 0.8), 0));
    p.fillRect(QRectF(0, land.horizonY + (base - land.horizonY) * 0.5, w, h), g);
    if (!land.ground.track.isEmpty()) {
        p.setBrush(surface(sky, QColor(176, 160, 124), haze, 0.95));
        p.drawPolygon(land.ground.track);
    }
    // trees grow with nearness to give the plain depth
    const int trees = rng.intRange(2, 7);
    std::vector<QPointF> spots;
    for (int i = 0; i < trees; ++i) {
        const double tx = rng.range(0, w);
        const double ty = rng.range(base + u * 0.5, h * 0.9);
        const double reach = building.halfWidth * 1.25 + u * (building.kind == Build::Fortress ? 5 : 3);
        if (std::abs(tx - building.centre) > reach)
            spots.emplace_back(tx, ty);
    }
    std::stable_sort(spots.begin(), spots.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    for (const QPointF &spot : spots) {
        const double depth = (spot.y() - base) / (h - base);
        paintTree(p, scene, rng, spot.x(), spot.y(), u * (1.6 + 3.0 * depth), haze * (1.0 - depth));
    }
    if (land.moat) {
        const double xl = land.ground.left;
        const double xr = land.ground.right;
        QPainterPath bank;
        bank.addRoundedRect(QRectF(xl - u * 2.5, base - u * 0.3, xr - xl + u * 5, land.moatBottom - base + u * 0.9),
                            u * 1.5, u * 1.5);
        p.fillPath(bank, surface(sky, scaled(land.grass, 0.8), haze));
    }
}

// The building needs a strip of ground at the waterline.
void paintShore(QPainter &p, const Scene &scene)
{
    const Sky &sky = scene.sky;
    const Land &land = scene.land;
    const double u = scene.building.unit;
    const double haze = scene.building.haze;
    const double base = scene.building.base;
    const double xl = land.ground.left;
    const double xr = land.ground.right;
    const double bank = land.waterY + 1;
    QLinearGradient g(0, land.horizonY, 0, bank);
    g.setColorAt(0, surface(sky, land.grass, haze + 0.15));
    g.setColorAt(1, surface(sky, scaled(land.grass, 0.8), haze));
    p.fillRect(QRectF(0, land.horizonY, scene.size.width(), bank - land.horizonY), g);
    QPainterPath isle;
    isle.moveTo(xl - u * 1.5, bank);
    isle.quadTo(xl - u * 0.5, base - u * 0.4, xl, base - u * 0.4);
    isle.lineTo(xr, base - u * 0.4);
    isle.quadTo(xr + u * 0.5, base - u * 0.4, xr + u * 1.5, bank);
    isle.closeSubpath();
    p.fillPath(isle, surface(sky, land.rock, haze, 0.9));
}

} // namespace

void paintDistance(QPainter &p, const Scene &scene)
{
    const Land &land = scene.land;
    Rng rng = detailRng(scene, Layer::Distance);
    for (const Range &range : land.mountains)
        paintMountains(p, scene, rng, range);
    if (land.farHills)
        paintHills(p, scene, *land.farHills, 0.5, mix(land.grass, land.mountain, 0.4));
    const std::vector<double> profile = paintHills(p, scene, land.midHills, 0.28, land.grass);
    paintTreeRow(p, scene, rng, profile, land.midTrees, scene.size.height() * 0.035, 0.28);
}

void paintGround(QPainter &p, const Scene &scene)
{
    Rng rng = detailRng(scene, Layer::Ground);
    switch (scene.land.setting) {
    case Setting::Hill:
        paintHill(p, scene, rng);
        break;
    case Setting::Cliff:
        paintCliff(p, scene, rng);
        break;
    case Setting::Flat:
        paintPlain(p, scene, rng);
        break;
    case Setting::Lakeside:
        paintShore(p, scene);
        break;
    }
}

void paintBushes(QPainter &p, const Scene &scene)
{
    if (scene.land.setting != Setting::Hill && scene.land.setting != Setting::Cliff)
        return;
    Rng rng = detailRng(scene, Layer::Bushes);
    const Building &building = scene.building;
    const double u = building.unit;
    const double x0 = building.centre - building.halfWidth * 1.15;
    const double x1 = building.centre + building.halfWidth * 1.15;
    const double y = building.base + u * 0.5;
    const double size = u * 1.1;
    const int clumps = rng.intRange(2, 5);
    for (int c = 0; c < clumps; ++c) {
        const double cx = rng.range(x0, x1);
        const int n = rng.intRange(2, 4);
        // the way to the gate stays clear
        if (std::abs(cx - building.gateX) < u * 2.5)
            continue;
        for (int i = 0; i < n; ++i) {
            const double x = cx + size * rng.range(-1.2, 1.2);
            paintBush(p, scene, rng, x, y, size, building.haze);
        }
    }
}

} // namespace Demo
