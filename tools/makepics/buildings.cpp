#include "painting.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <variant>

namespace Demo {

namespace {

// What every part of a building is painted with.
struct Mason
{
    QPainter &p;
    const Sky &sky;
    const Land &land; // its grass grows on ramparts
    const Building &building;
    Rng &rng; // lit windows, stones, chimneys

    QColor surface(const QColor &c, double haze, double shade = 1.0) const
    {
        return Demo::surface(sky, c, haze, shade);
    }
    // Where a flat face turns from the light into the shade.
    double splitOf(double left, double width) const { return left + width * (sky.lightFromLeft ? 0.68 : 0.32); }
};

void addMerlons(QPainterPath &path, double x0, double x1, double topY, double height, double width)
{
    const int n = std::max(2, static_cast<int>(std::lround((x1 - x0) / (width * 1.9))));
    const double step = (x1 - x0 - width) / (n - 1);
    for (int i = 0; i < n; ++i)
        path.addRect(QRectF(x0 + i * step, topY - height, width, height + 0.5));
}

void fillMasonry(Mason &m, const QPainterPath &shape, const QRectF &box, bool round, double haze)
{
    const QColor &stone = m.building.stone;
    const QColor light = m.surface(stone, haze, 1.0);
    const QColor dark = m.surface(stone, haze, m.sky.contrast);
    if (round) {
        QLinearGradient g(box.left(), 0, box.right(), 0);
        const QColor high = m.surface(stone, haze, 1.1);
        const QColor mid = m.surface(stone, haze, 0.95);
        if (m.sky.lightFromLeft) {
            g.setColorAt(0, mid);
            g.setColorAt(0.3, high);
            g.setColorAt(1, dark);
        } else {
            g.setColorAt(0, dark);
            g.setColorAt(0.7, high);
            g.setColorAt(1, mid);
        }
        m.p.fillPath(shape, g);
        return;
    }
    m.p.fillPath(shape, light);
    const double split = m.splitOf(box.left(), box.width());
    const double margin = box.width();
    const QRectF shadow =
        m.sky.lightFromLeft
            ? QRectF(split, box.top() - margin, box.right() - split + margin, box.height() + 2 * margin)
            : QRectF(box.left() - margin, box.top() - margin, split - box.left() + margin, box.height() + 2 * margin);
    m.p.save();
    m.p.setClipRect(shadow);
    m.p.fillPath(shape, dark);
    m.p.restore();
}

void paintWindow(Mason &m, const QRectF &r, bool arched, double haze)
{
    const Daylight daylight = m.sky.daylight;
    QColor c = m.surface(QColor(44, 38, 42), haze * 0.5);
    if ((daylight == Daylight::Night || daylight == Daylight::Dusk) &&
        m.rng.chance(daylight == Daylight::Night ? 0.5 : 0.25)) {
        c = QColor(255, 200, 116);
        const double g = r.width() * 2.2;
        QRadialGradient glow(r.center(), g);
        glow.setColorAt(0, QColor(255, 190, 100, 70));
        glow.setColorAt(1, QColor(255, 190, 100, 0));
        m.p.fillRect(r.adjusted(-g, -g, g, g), glow);
    }
    if (arched)
        m.p.fillPath(archPath(r), c);
    else
        m.p.fillRect(r, c);
}

QPointF paintCone(Mason &m, double x, double width, double baseY, double height, double haze)
{
    const QColor &roof = m.building.roof;
    const double half = width * 0.6;
    const QPointF apex(x, baseY - height);
    QPainterPath shape;
    shape.moveTo(x - half, baseY);
    shape.quadTo(x - half * 0.5, baseY - height * 0.25, apex.x(), apex.y());
    shape.quadTo(x + half * 0.5, baseY - height * 0.25, x + half, baseY);
    shape.quadTo(x, baseY + width * 0.16, x - half, baseY);
    QLinearGradient g(x - half, 0, x + half, 0);
    const bool fromLeft = m.sky.lightFromLeft;
    g.setColorAt(fromLeft ? 0.25 : 0.75, m.surface(roof, haze, 1.12));
    g.setColorAt(fromLeft ? 1.0 : 0.0, m.surface(roof, haze, m.sky.contrast * 0.9));
    g.setColorAt(fromLeft ? 0.0 : 1.0, m.surface(roof, haze, 0.95));
    m.p.fillPath(shape, g);
    m.p.setPen(QPen(m.surface(QColor(60, 56, 52), haze), std::max(1.0, width * 0.05)));
    m.p.drawLine(apex, apex - QPointF(0, height * 0.1));
    m.p.setPen(Qt::NoPen);
    return apex - QPointF(0, height * 0.1);
}

QPointF paintPyramid(Mason &m, double x0, double x1, double baseY, double height, double haze)
{
    const QColor &roof = m.building.roof;
    const bool fromLeft = m.sky.lightFromLeft;
    const double o = (x1 - x0) * 0.08;
    const double split = m.splitOf(x0, x1 - x0);
    const QPointF apex((x0 + x1) / 2 + (split - (x0 + x1) / 2) * 0.3, baseY - height);
    QPolygonF front, side;
    front << QPointF(fromLeft ? x0 - o : x1 + o, baseY) << QPointF(split, baseY + o) << apex;
    side << QPointF(split, baseY + o) << QPointF(fromLeft ? x1 + o : x0 - o, baseY) << apex;
    m.p.setBrush(m.surface(roof, haze, 1.05));
    m.p.drawPolygon(front);
    m.p.setBrush(m.surface(roof, haze, m.sky.contrast * 0.9));
    m.p.drawPolygon(side);
    return apex;
}

QPointF paintDome(Mason &m, double x, double width, double baseY, double haze)
{
    const QColor &roof = m.building.roof;
    const bool fromLeft = m.sky.lightFromLeft;
    const double r = width * 0.55;
    QPainterPath dome;
    dome.moveTo(x - r, baseY);
    dome.cubicTo(x - r, baseY - r * 1.1, x - r * 0.2, baseY - r * 1.3, x, baseY - r * 1.5);
    dome.cubicTo(x + r * 0.2, baseY - r * 1.3, x + r, baseY - r * 1.1, x + r, baseY);
    dome.closeSubpath();
    QLinearGradient g(x - r, 0, x + r, 0);
    g.setColorAt(fromLeft ? 0.3 : 0.7, m.surface(roof, haze, 1.12));
    g.setColorAt(fromLeft ? 1.0 : 0.0, m.surface(roof, haze, m.sky.contrast * 0.9));
    m.p.fillPath(dome, g);
    return QPointF(x, baseY - r * 1.5);
}

void paint(Mason &m, const Flag &f)
{
    const Building &b = m.building;
    const double size = f.size;
    const double pole = size * 1.8;
    m.p.setPen(QPen(m.surface(QColor(58, 54, 50), f.haze), std::max(0.9, size * 0.08)));
    m.p.drawLine(f.foot, f.foot - QPointF(0, pole));
    m.p.setPen(Qt::NoPen);
    const QPointF top = f.foot - QPointF(0, pole - size * 0.05);
    const double len = size * 1.4 * b.wind;
    const double fh = size * 0.7;
    QPainterPath flag;
    flag.moveTo(top);
    flag.cubicTo(top + QPointF(len * 0.35, -fh * 0.25), top + QPointF(len * 0.65, fh * 0.25),
                 top + QPointF(len, fh * 0.05));
    flag.lineTo(top + QPointF(len, fh * 1.05));
    flag.cubicTo(top + QPointF(len * 0.65, fh * 1.25), top + QPointF(len * 0.35, fh * 0.75), top + QPointF(0, fh));
    flag.closeSubpath();
    m.p.fillPath(flag, m.surface(b.flag, f.haze * 0.5));
    if (b.flagSplit) {
        m.p.save();
        m.p.setClipRect(QRectF(top.x() - size * 2, top.y() + fh * 0.55, size * 4, fh));
        m.p.fillPath(flag, m.surface(b.flagLower, f.haze * 0.5));
        m.p.restore();
    }
}

void paint(Mason &m, const Wall &wall)
{
    const double u = m.building.unit;
    const QColor &stone = m.building.stone;
    const double x0 = wall.left;
    const double x1 = wall.right;
    QPainterPath shape;
    shape.addRect(QRectF(x0, wall.top, x1 - x0, wall.base - wall.top));
    addMerlons(shape, x0, x1, wall.top, u * 0.55, u * 0.5);
    shape.setFillRule(Qt::WindingFill);
    QLinearGradient g(0, wall.top, 0, wall.base);
    g.setColorAt(0, m.surface(stone, wall.haze, 0.95));
    g.setColorAt(1, m.surface(stone, wall.haze, 0.8));
    m.p.fillPath(shape, g);
    m.p.fillRect(QRectF(x0, wall.top + u * 0.2, x1 - x0, u * 0.14), QColor(0, 0, 0, 40));
    // faint ashlar blocks keep large walls from looking flat
    const int blocks = static_cast<int>((x1 - x0) * (wall.base - wall.top) / (u * u * 3));
    for (int i = 0; i < blocks; ++i) {
        const double bx = m.rng.range(x0, x1 - u);
        const double by = m.rng.range(wall.top + u * 0.5, wall.base - u * 0.4);
        const bool lighter = m.rng.chance(0.5);
        m.p.fillRect(QRectF(bx, by, u * 0.9, u * 0.35), lighter ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 22));
    }
    if (wall.windows) {
        const int n = static_cast<int>((x1 - x0) / (u * 3));
        for (int i = 0; i < n; ++i) {
            if (m.rng.chance(0.5))
                continue;
            const double wx = x0 + (x1 - x0) * (i + 0.5) / n;
            paintWindow(m, QRectF(wx - u * 0.16, wall.top + u * 0.9, u * 0.32, u * 0.8), true, wall.haze);
        }
    }
}

void paint(Mason &m, const Tower &t)
{
    const double u = m.building.unit;
    const double x0 = t.x - t.width / 2;
    QPainterPath shape;
    shape.addRect(QRectF(x0, t.top, t.width, t.base - t.top));
    double crown = t.top;
    const bool crenellated = t.roof == Roof::Crenels;
    const double lip = crenellated ? std::max(t.width * 0.08, u * 0.15) : 0.0;
    const double parapet = u * 0.7;
    if (crenellated) {
        shape.addRect(QRectF(x0 - lip, t.top - parapet, t.width + 2 * lip, parapet));
        addMerlons(shape, x0 - lip, x0 + t.width + lip, t.top - parapet, u * 0.55, u * 0.48);
        crown = t.top - parapet - u * 0.55;
    }
    shape.setFillRule(Qt::WindingFill);
    fillMasonry(m, shape, QRectF(x0 - lip, crown, t.width + 2 * lip, t.base - crown), t.round, t.haze);
    if (crenellated) {
        // corbels under the parapet read as machicolations
        m.p.fillRect(QRectF(x0, t.top, t.width, u * 0.16), QColor(0, 0, 0, 60));
        const int n = std::max(2, static_cast<int>(std::lround(t.width / (u * 0.55))));
        for (int i = 0; i < n; ++i)
            m.p.fillRect(QRectF(x0 + t.width * (i + 0.5) / n - u * 0.09, t.top, u * 0.18, u * 0.36),
                         QColor(0, 0, 0, 70));
    }
    const double wx = t.round ? t.x : (x0 + m.splitOf(x0, t.width)) / 2;
    for (int k = 0; k < t.windows; ++k) {
        const double wy = t.top + u * 1.2 + k * u * 2.2;
        if (wy + u * 1.8 > t.base)
            break;
        const double ww = u * (t.width > u * 3.5 ? 0.5 : 0.32);
        paintWindow(m, QRectF(wx - ww / 2, wy, ww, u * 0.9), true, t.haze);
    }
    QPointF peak(t.x, crown);
    switch (t.roof) {
    case Roof::Cone:
        peak = paintCone(m, t.x, t.width, t.top, t.width * t.coneRatio, t.haze);
        break;
    case Roof::Pyramid:
        peak = paintPyramid(m, x0, x0 + t.width, t.top, t.width * t.coneRatio * 0.8, t.haze);
        break;
    case Roof::Dome:
        peak = paintDome(m, t.x, t.width, t.top, t.haze);
        break;
    case Roof::Crenels:
        break;
    }
    if (t.flag)
        paint(m, Flag{peak, u * 1.1, t.haze});
}

void paint(Mason &m, const Gate &gate)
{
    const double u = m.building.unit;
    const double x = gate.x;
    const double base = gate.base;
    const double width = gate.width;
    const double height = gate.height;
    m.p.fillPath(archPath(QRectF(x - width / 2 - u * 0.3, base - height - u * 0.3, width + u * 0.6, height + u * 0.3)),
                 m.surface(scaled(m.building.stone, 1.08), gate.haze, 0.85));
    const QRectF opening(x - width / 2, base - height, width, height);
    const QPainterPath arch = archPath(opening);
    if (gate.doors) {
        m.p.fillPath(arch, m.surface(QColor(118, 80, 48), gate.haze));
        m.p.save();
        m.p.setClipPath(arch);
        m.p.setPen(QPen(QColor(0, 0, 0, 70), std::max(0.8, u * 0.08)));
        for (double px = opening.left() + width / 4; px < opening.right(); px += width / 4)
            m.p.drawLine(QPointF(px, opening.top()), QPointF(px, base));
        m.p.restore();
        m.p.setPen(Qt::NoPen);
        return;
    }
    // a raised portcullis over a dark passage
    m.p.fillPath(arch, m.surface(QColor(30, 26, 26), gate.haze * 0.3));
    m.p.save();
    m.p.setClipPath(arch);
    m.p.setPen(QPen(m.surface(QColor(96, 90, 84), gate.haze), std::max(0.8, u * 0.09)));
    const double bottom = base - height * 0.45;
    for (double px = opening.left() + width / 6; px < opening.right(); px += width / 6)
        m.p.drawLine(QPointF(px, opening.top()), QPointF(px, bottom));
    for (double py = opening.top() + height / 5; py < bottom; py += height / 5)
        m.p.drawLine(QPointF(opening.left(), py), QPointF(opening.right(), py));
    m.p.restore();
    m.p.setPen(Qt::NoPen);
}

void paint(Mason &m, const Hall &hall)
{
    const double u = m.building.unit;
    const QColor &stone = m.building.stone;
    const QColor &roofColour = m.building.roof;
    const double x0 = hall.left;
    const double x1 = hall.right;
    const double top = hall.top;
    const double base = hall.base;
    const double roofH = hall.roofHeight;
    const double haze = hall.haze;
    const bool grand = hall.grand;
    const QRectF body(x0, top, x1 - x0, base - top);
    QLinearGradient g(0, top, 0, base);
    g.setColorAt(0, m.surface(stone, haze, 0.98));
    g.setColorAt(1, m.surface(stone, haze, 0.84));
    m.p.fillRect(body, g);
    if (grand) {
        m.p.fillRect(QRectF(x0 - u * 0.15, top - u * 0.1, x1 - x0 + u * 0.3, u * 0.25), m.surface(stone, haze, 1.08));
        m.p.fillRect(QRectF(x0, top + u * 0.15, x1 - x0, u * 0.12), QColor(0, 0, 0, 40));
    }
    const double floorH = (base - top) / hall.floors;
    const int cols = std::max(1, static_cast<int>((x1 - x0) / (u * (grand ? 1.5 : 2.4))));
    for (int f = 0; f < hall.floors; ++f) {
        for (int c = 0; c < cols; ++c) {
            const double wx = x0 + (x1 - x0) * (c + 0.5) / cols;
            const double wy = top + floorH * f + floorH * 0.25;
            const double ww = u * (grand ? 0.55 : 0.4);
            const double wh = floorH * (grand ? 0.55 : 0.45);
            if (grand)
                m.p.fillRect(QRectF(wx - ww / 2 - u * 0.1, wy - u * 0.1, ww + u * 0.2, wh + u * 0.2),
                             m.surface(stone, haze, 1.1));
            paintWindow(m, QRectF(wx - ww / 2, wy, ww, wh), !grand, haze);
        }
    }
    const double o = u * 0.3;
    const double inset = std::min(roofH * 0.55, (x1 - x0) / 2);
    QPolygonF roof;
    roof << QPointF(x0 - o, top) << QPointF(x0 + inset, top - roofH) << QPointF(x1 - inset, top - roofH)
         << QPointF(x1 + o, top);
    QLinearGradient rg(0, top - roofH, 0, top);
    rg.setColorAt(0, m.surface(roofColour, haze, 1.08));
    rg.setColorAt(1, m.surface(roofColour, haze, 0.9));
    m.p.setBrush(rg);
    m.p.drawPolygon(roof);
    QPolygonF hip;
    if (m.sky.lightFromLeft)
        hip << QPointF(x1 - inset, top - roofH) << QPointF(x1 + o, top) << QPointF(x1 - inset * 0.5, top);
    else
        hip << QPointF(x0 + inset, top - roofH) << QPointF(x0 - o, top) << QPointF(x0 + inset * 0.5, top);
    m.p.setBrush(QColor(0, 0, 20, 60));
    m.p.drawPolygon(hip);
    if (grand) {
        const int dormers = std::max(1, static_cast<int>((x1 - x0 - 2 * inset) / (u * 2.2)));
        for (int i = 0; i < dormers; ++i) {
            const double dx = x0 + inset + (x1 - x0 - 2 * inset) * (i + 0.5) / dormers;
            const double dy = top - roofH * 0.45;
            const QColor frame = m.surface(stone, haze, 1.05);
            m.p.fillRect(QRectF(dx - u * 0.45, dy, u * 0.9, u * 0.9), frame);
            QPolygonF gable;
            gable << QPointF(dx - u * 0.6, dy) << QPointF(dx, dy - u * 0.6) << QPointF(dx + u * 0.6, dy);
            m.p.setBrush(frame);
            m.p.drawPolygon(gable);
            paintWindow(m, QRectF(dx - u * 0.22, dy + u * 0.1, u * 0.44, u * 0.7), false, haze);
        }
    }
    const int chimneys = grand ? m.rng.intRange(1, 4) : m.rng.intRange(0, 1);
    for (int i = 0; i < chimneys; ++i) {
        const double cx = m.rng.range(x0 + inset, x1 - inset);
        const double ch = roofH * m.rng.range(0.5, 0.9);
        const QRectF stack(cx - u * 0.22, top - roofH * 0.75 - ch * 0.5, u * 0.44, ch);
        m.p.fillRect(stack, m.surface(stone, haze, 0.9));
        m.p.fillRect(QRectF(stack.left() - u * 0.08, stack.top(), stack.width() + u * 0.16, u * 0.18),
                     m.surface(stone, haze, 0.7));
    }
}

void paint(Mason &m, const Door &door)
{
    m.p.fillPath(archPath(door.frame), m.surface(QColor(70, 52, 40), door.haze));
}

void paint(Mason &m, const Causeway &causeway)
{
    m.p.fillRect(causeway.deck, m.surface(m.building.stone, causeway.haze, 0.85));
}

void paint(Mason &m, const Rampart &r)
{
    const double u = m.building.unit;
    const QColor &stone = m.building.stone;
    // set back behind the bastions, a little hazier
    const double back = r.haze + 0.03;
    const double width = r.right - r.left;
    m.p.fillRect(QRectF(r.left, r.top - r.bank, width, r.bank + 0.5), m.surface(m.land.grass, back, 0.85));
    m.p.fillRect(QRectF(r.left, r.top, width, r.bottom - r.top), m.surface(stone, back, 0.88));
    m.p.fillRect(QRectF(r.left, r.top, width, u * 0.2), m.surface(stone, r.haze, 1.1));
}

void paint(Mason &m, const Bastion &b)
{
    const double u = m.building.unit;
    const QColor &stone = m.building.stone;
    const double x = b.x;
    const double batter = u * 0.35;
    const QColor lightFace = m.surface(stone, b.haze, 1.0);
    const QColor darkFace = m.surface(stone, b.haze, m.sky.contrast);
    QPolygonF faceL, faceR, top;
    faceL << QPointF(x - b.reach, b.top - b.recess) << QPointF(x, b.top) << QPointF(x, b.foot)
          << QPointF(x - b.reach - batter, b.foot - b.recess);
    faceR << QPointF(x, b.top) << QPointF(x + b.reach, b.top - b.recess)
          << QPointF(x + b.reach + batter, b.foot - b.recess) << QPointF(x, b.foot);
    top << QPointF(x - b.reach, b.top - b.recess) << QPointF(x, b.top) << QPointF(x + b.reach, b.top - b.recess)
        << QPointF(x + b.reach * 0.8, b.top - b.recess - b.bank) << QPointF(x, b.top - b.bank * 1.3)
        << QPointF(x - b.reach * 0.8, b.top - b.recess - b.bank);
    m.p.setBrush(m.sky.lightFromLeft ? lightFace : darkFace);
    m.p.drawPolygon(faceL);
    m.p.setBrush(m.sky.lightFromLeft ? darkFace : lightFace);
    m.p.drawPolygon(faceR);
    m.p.setBrush(m.surface(m.land.grass, b.haze, 0.9));
    m.p.drawPolygon(top);
    m.p.setPen(QPen(m.surface(stone, b.haze, 1.15), std::max(1.0, u * 0.22)));
    m.p.drawPolyline(
        QPolygonF{QPointF(x - b.reach, b.top - b.recess), QPointF(x, b.top), QPointF(x + b.reach, b.top - b.recess)});
    m.p.setPen(Qt::NoPen);
}

void paint(Mason &m, const Ditch &ditch)
{
    m.p.setBrush(QColor(0, 16, 0, 70));
    m.p.drawPolygon(ditch.outline);
}

} // namespace

void paintBuilding(QPainter &p, const Scene &scene)
{
    Rng rng = detailRng(scene, Layer::Building);
    Mason mason{p, scene.sky, scene.land, scene.building, rng};
    for (const Part &part : scene.building.parts)
        std::visit([&mason](const auto &piece) { paint(mason, piece); }, part);
}

} // namespace Demo
