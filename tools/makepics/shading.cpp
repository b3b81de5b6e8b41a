#include "painting.h"

#include <algorithm>
#include <cmath>

namespace Demo {

Rng detailRng(const Scene &scene, Layer layer)
{
    // one output of the engine mixes the seed well enough to start an unrelated stream
    Rng mixer(scene.seed + static_cast<std::uint64_t>(layer) + 1);
    return Rng(mixer.next());
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QColor scaled(const QColor &c, double f)
{
    const auto channel = [f](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, 255); };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()), c.alpha());
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QColor lit(const Sky &sky, const QColor &c)
{
    return mix(scaled(c, sky.brightness), sky.tint, sky.tintAmount);
}

QColor surface(const Sky &sky, const QColor &c, double haze, double shade)
{
    return mix(scaled(lit(sky, c), shade), sky.horizon, haze);
}

QPainterPath archPath(const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + r.width() / 2);
    path.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 180, -180);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace Demo
