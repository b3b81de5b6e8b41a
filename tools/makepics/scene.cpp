#include "scene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// Every random draw is its own statement: argument evaluation order differs between compilers,
// and the scene must not.

namespace {

// std engines and distributions differ between standard libraries; this does not.
class Rng
{
public:
    explicit Rng(QByteArrayView bytes)
    {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ULL;
        }
        m_state = hash;
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int intRange(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    template<typename T, std::size_t N> const T &pick(const std::array<T, N> &items) { return items[next() % N]; }

private:
    std::uint64_t m_state;
};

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

QColor vary(Rng &rng, const QColor &c, int amount)
{
    const int r = std::clamp(c.red() + rng.intRange(-amount, amount), 0, 255);
    const int g = std::clamp(c.green() + rng.intRange(-amount, amount), 0, 255);
    const int b = std::clamp(c.blue() + rng.intRange(-amount, amount), 0, 255);
    return QColor(r, g, b);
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

void addMerlons(QPainterPath &path, double x0, double x1, double topY, double height, double width)
{
    const int n = std::max(2, static_cast<int>(std::lround((x1 - x0) / (width * 1.9))));
    const double step = (x1 - x0 - width) / (n - 1);
    for (int i = 0; i < n; ++i)
        path.addRect(QRectF(x0 + i * step, topY - height, width, height + 0.5));
}

enum class Daylight { Day, Golden, Dusk, Overcast, Night };
enum class Season { Summer, Lush, Autumn, Dry, Winter };
enum class Setting { Hill, Cliff, Flat, Lakeside };
enum class Build { Castle, Chateau, Fortress };
enum class Roof { Cone, Crenels, Pyramid, Dome };
enum class RoofMode { Cones, Crenels, Mixed };
enum class Flora { Mixed, Conifers, Broadleaf, Southern };

struct Tower
{
    double x = 0;
    double width = 0;
    double top = 0;
    double base = 0;
    bool round = true;
    Roof roof = Roof::Cone;
    double haze = 0;
    int windows = 1;
    bool flag = false;
    double coneRatio = 1.6;
};

class ScenePainter
{
public:
    ScenePainter(QByteArrayView seed, QSize size);
    QImage paint();

private:
    void chooseMood();
    void chooseLand();
    void chooseCastle();

    QColor lit(const QColor &c) const;
    QColor surface(const QColor &c, double haze, double shade = 1.0) const;

    void paintSky(QPainter &p);
    void paintStars(QPainter &p);
    void paintSun(QPainter &p);
    void paintMoon(QPainter &p);
    void paintClouds(QPainter &p);
    void paintCloud(QPainter &p, QPointF centre, double width, double height, bool streak);
    void paintMountains(QPainter &p, double baseY, double height, double haze, double roughness, bool snow);
    std::vector<double> paintHills(QPainter &p, double baseY, double amplitude, double haze, const QColor &colour);
    void paintTreeRow(QPainter &p, const std::vector<double> &profile, int count, double size, double haze);
    void paintSetting(QPainter &p);
    void paintSkirt(QPainter &p, double foot);
    void paintCliff(QPainter &p, double xl, double xr);
    void paintBushes(QPainter &p, double x0, double x1, double y, double size, double haze);
    void paintBush(QPainter &p, double x, double y, double size, double haze);

    void paintTree(QPainter &p, double x, double baseY, double size, double haze);
    void paintConifer(QPainter &p, double x, double baseY, double height, const QColor &colour, double haze);
    void paintBroadleaf(QPainter &p, double x, double baseY, double size, const QColor &colour, double haze);
    void paintCypress(QPainter &p, double x, double baseY, double height, const QColor &colour, double haze);

    void fillMasonry(QPainter &p, const QPainterPath &shape, const QRectF &box, bool round, double haze,
                     const QColor &stone);
    double splitOf(const QRectF &box) const;
    void drawWindow(QPainter &p, const QRectF &r, bool arched, double haze);
    void drawWall(QPainter &p, double x0, double x1, double top, double base, double haze, bool windows);
    void drawTower(QPainter &p, const Tower &t);
    QPointF drawCone(QPainter &p, double x, double width, double baseY, double height, double haze);
    QPointF drawPyramid(QPainter &p, double x0, double x1, double baseY, double height, double haze);
    QPointF drawDome(QPainter &p, double x, double width, double baseY, double haze);
    void drawFlag(QPainter &p, QPointF foot, double size, double haze);
    void drawGate(QPainter &p, double x, double base, double width, double height, double haze);
    void drawHall(QPainter &p, double x0, double x1, double top, double base, double roofH, double haze, int floors,
                  bool grand);

    void paintCastle(QPainter &p);
    void paintChateau(QPainter &p);
    void paintFortress(QPainter &p);

    void paintWater(QPainter &p, const QImage &mirror);
    void paintForeground(QPainter &p);
    void paintVignette(QPainter &p);

    Rng m_rng;
    QImage m_image;
    double m_w;
    double m_h;

    Daylight m_daylight = Daylight::Day;
    QColor m_skyTop, m_skyMid, m_horizon;
    QColor m_tint;
    double m_tintAmount = 0;
    double m_brightness = 1;
    double m_contrast = 0.7;
    bool m_lightFromLeft = true;
    QPointF m_lightPos;

    Season m_season = Season::Summer;
    Flora m_flora = Flora::Mixed;
    Setting m_setting = Setting::Hill;
    QColor m_grass, m_foliage, m_foliageDark, m_rock, m_mountain;
    double m_horizonY = 0;
    bool m_mountains = false;
    bool m_lake = false;
    bool m_moat = false;
    double m_waterY = 0;
    double m_moatBottom = 0;
    std::vector<double> m_midProfile;

    Build m_build = Build::Castle;
    double m_cx = 0;
    double m_base = 0;
    double m_halfW = 0;
    double m_u = 1;
    double m_castleHaze = 0;
    double m_gateX = 0;
    QColor m_stone, m_roof, m_flag1, m_flag2;
    bool m_flagSplit = false;
    double m_wind = 1;
    double m_roundBias = 0.5;
    double m_coneRatio = 1.6;
    RoofMode m_roofMode = RoofMode::Cones;
};

ScenePainter::ScenePainter(QByteArrayView seed, QSize size)
    : m_rng(seed), m_image(size, QImage::Format_RGB32), m_w(size.width()), m_h(size.height())
{}

QColor ScenePainter::lit(const QColor &c) const
{
    return mix(scaled(c, m_brightness), m_tint, m_tintAmount);
}

QColor ScenePainter::surface(const QColor &c, double haze, double shade) const
{
    return mix(scaled(lit(c), shade), m_horizon, haze);
}

void ScenePainter::chooseMood()
{
    const double r = m_rng.unit();
    m_daylight = r < 0.34   ? Daylight::Day
                 : r < 0.52 ? Daylight::Golden
                 : r < 0.68 ? Daylight::Dusk
                 : r < 0.84 ? Daylight::Overcast
                            : Daylight::Night;
    m_lightFromLeft = m_rng.chance(0.5);
    const double sunX = m_rng.range(0.08, 0.4);
    m_lightPos.setX(m_w * (m_lightFromLeft ? sunX : 1.0 - sunX));
    switch (m_daylight) {
    case Daylight::Day:
        m_skyTop = vary(m_rng, QColor(52, 112, 196), 14);
        m_skyMid = vary(m_rng, QColor(110, 160, 220), 10);
        m_horizon = vary(m_rng, QColor(196, 220, 238), 8);
        m_tint = m_horizon;
        m_tintAmount = 0.04;
        m_brightness = 1.0;
        m_contrast = 0.7;
        m_lightPos.setY(m_h * m_rng.range(0.07, 0.2));
        break;
    case Daylight::Golden:
        m_skyTop = vary(m_rng, QColor(72, 118, 186), 12);
        m_skyMid = vary(m_rng, QColor(168, 178, 196), 10);
        m_horizon = vary(m_rng, QColor(246, 208, 152), 8);
        m_tint = QColor(255, 178, 100);
        m_tintAmount = 0.17;
        m_brightness = 0.97;
        m_contrast = 0.62;
        m_lightPos.setY(m_h * m_rng.range(0.22, 0.36));
        break;
    case Daylight::Dusk:
        m_skyTop = vary(m_rng, QColor(34, 40, 96), 10);
        m_skyMid = vary(m_rng, QColor(160, 84, 118), 14);
        m_horizon = vary(m_rng, QColor(250, 152, 78), 8);
        m_tint = QColor(112, 62, 98);
        m_tintAmount = 0.3;
        m_brightness = 0.6;
        m_contrast = 0.72;
        m_lightPos.setY(m_h * m_rng.range(0.42, 0.52));
        break;
    case Daylight::Overcast:
        m_skyTop = vary(m_rng, QColor(118, 126, 138), 8);
        m_skyMid = vary(m_rng, QColor(164, 170, 178), 6);
        m_horizon = vary(m_rng, QColor(204, 207, 210), 5);
        m_tint = QColor(158, 164, 170);
        m_tintAmount = 0.26;
        m_brightness = 0.86;
        m_contrast = 0.85;
        m_lightPos.setY(m_h * 0.15);
        break;
    case Daylight::Night:
        m_skyTop = vary(m_rng, QColor(6, 9, 28), 4);
        m_skyMid = vary(m_rng, QColor(16, 26, 62), 6);
        m_horizon = vary(m_rng, QColor(38, 52, 92), 8);
        m_tint = QColor(16, 26, 66);
        m_tintAmount = 0.46;
        m_brightness = 0.44;
        m_contrast = 0.7;
        m_lightPos.setY(m_h * m_rng.range(0.08, 0.26));
        break;
    }
}

void ScenePainter::chooseLand()
{
    const double s = m_rng.unit();
    m_season = s < 0.4    ? Season::Summer
               : s < 0.62 ? Season::Lush
               : s < 0.8  ? Season::Autumn
               : s < 0.92 ? Season::Dry
                          : Season::Winter;
    const double f = m_rng.unit();
    m_flora = f < 0.4 ? Flora::Mixed : f < 0.62 ? Flora::Broadleaf : f < 0.82 ? Flora::Conifers : Flora::Southern;
    switch (m_season) {
    case Season::Summer:
        m_grass = QColor(104, 146, 66);
        m_foliage = QColor(62, 112, 50);
        m_foliageDark = QColor(36, 76, 44);
        break;
    case Season::Lush:
        m_grass = QColor(82, 152, 62);
        m_foliage = QColor(52, 118, 48);
        m_foliageDark = QColor(30, 80, 40);
        break;
    case Season::Autumn:
        m_grass = QColor(128, 136, 68);
        m_foliage = QColor(190, 118, 46);
        m_foliageDark = QColor(52, 76, 44);
        break;
    case Season::Dry:
        m_grass = QColor(172, 162, 96);
        m_foliage = QColor(96, 114, 58);
        m_foliageDark = QColor(58, 80, 46);
        m_flora = m_flora == Flora::Conifers ? Flora::Southern : m_flora;
        break;
    case Season::Winter:
        m_grass = QColor(232, 236, 242);
        m_foliage = QColor(46, 74, 58);
        m_foliageDark = QColor(30, 52, 44);
        m_flora = Flora::Conifers;
        break;
    }
    m_grass = vary(m_rng, m_grass, 8);
    m_foliage = vary(m_rng, m_foliage, 8);
    m_rock =
        vary(m_rng, m_rng.pick(std::array{QColor(138, 128, 112), QColor(150, 146, 138), QColor(160, 136, 108)}), 8);
    m_mountain = vary(m_rng, QColor(104, 112, 132), 10);

    const double b = m_rng.unit();
    m_build = b < 0.56 ? Build::Castle : b < 0.8 ? Build::Chateau : Build::Fortress;
    const double t = m_rng.unit();
    switch (m_build) {
    case Build::Castle:
        m_setting = t < 0.34 ? Setting::Hill : t < 0.6 ? Setting::Cliff : t < 0.8 ? Setting::Flat : Setting::Lakeside;
        break;
    case Build::Chateau:
        m_setting = t < 0.2 ? Setting::Hill : t < 0.7 ? Setting::Flat : Setting::Lakeside;
        break;
    case Build::Fortress:
        m_setting = t < 0.42 ? Setting::Hill : t < 0.9 ? Setting::Flat : Setting::Cliff;
        break;
    }
    m_mountains = m_rng.chance(m_season == Season::Winter ? 0.85 : 0.5);

    switch (m_setting) {
    case Setting::Hill:
        m_base = m_h * m_rng.range(0.46, 0.56);
        m_horizonY = m_h * m_rng.range(0.56, 0.66);
        m_lake = m_rng.chance(0.3);
        m_castleHaze = 0.1;
        break;
    case Setting::Cliff:
        m_base = m_h * m_rng.range(0.4, 0.5);
        m_horizonY = m_h * m_rng.range(0.56, 0.66);
        m_lake = m_rng.chance(0.35);
        m_castleHaze = 0.1;
        break;
    case Setting::Flat:
        m_base = m_h * m_rng.range(0.62, 0.7);
        m_horizonY = m_base - m_h * m_rng.range(0.03, 0.08);
        m_moat = m_rng.chance(m_build == Build::Chateau ? 0.4 : 0.6);
        m_castleHaze = 0.05;
        break;
    case Setting::Lakeside:
        m_base = m_h * m_rng.range(0.56, 0.64);
        m_horizonY = m_base - m_h * m_rng.range(0.02, 0.06);
        m_lake = true;
        m_castleHaze = 0.07;
        break;
    }
    if (m_daylight == Daylight::Night)
        m_castleHaze *= 0.4;
    if (m_lake)
        m_waterY = m_setting == Setting::Lakeside ? m_base + m_h * 0.012 : m_h * m_rng.range(0.8, 0.87);
    if (m_moat) {
        m_waterY = m_base;
        m_moatBottom = m_base + m_h * m_rng.range(0.06, 0.1);
    }
}

void ScenePainter::chooseCastle()
{
    m_cx = m_w * m_rng.range(0.36, 0.64);
    double half = 0.25;
    switch (m_build) {
    case Build::Castle:
        half = m_rng.range(0.2, 0.3);
        break;
    case Build::Chateau:
        half = m_rng.range(0.22, 0.32);
        break;
    case Build::Fortress:
        half = m_rng.range(0.28, 0.36);
        break;
    }
    const double tallest = m_build == Build::Fortress ? 7.5 : 12.5;
    m_u = std::min(m_w * half / 10.0, (m_base - m_h * 0.06) / tallest);
    m_halfW = m_u * 10.0;

    const double st = m_rng.unit();
    if (m_build == Build::Chateau) {
        m_stone = st < 0.55 ? QColor(232, 226, 212) : st < 0.85 ? QColor(214, 198, 168) : QColor(200, 188, 170);
        m_roof = m_rng.chance(0.8) ? QColor(72, 84, 104) : QColor(164, 82, 60);
    } else {
        m_stone = st < 0.3    ? QColor(206, 190, 158)
                  : st < 0.58 ? QColor(158, 154, 146)
                  : st < 0.74 ? QColor(204, 164, 106)
                  : st < 0.86 ? QColor(226, 222, 210)
                              : QColor(184, 134, 108);
        const double rf = m_rng.unit();
        m_roof = rf < 0.4    ? QColor(70, 84, 108)
                 : rf < 0.72 ? QColor(168, 76, 54)
                 : rf < 0.9  ? QColor(102, 102, 108)
                             : QColor(92, 70, 54);
    }
    m_stone = vary(m_rng, m_stone, 6);
    m_roof = vary(m_rng, m_roof, 8);
    m_flag1 = m_rng.pick(std::array{QColor(200, 30, 36), QColor(30, 70, 170), QColor(230, 190, 40),
                                    QColor(240, 240, 236), QColor(30, 120, 60)});
    m_flag2 =
        m_rng.pick(std::array{QColor(200, 30, 36), QColor(30, 70, 170), QColor(230, 190, 40), QColor(240, 240, 236)});
    m_flagSplit = m_flag1 != m_flag2 && m_rng.chance(0.6);
    m_wind = m_rng.chance(0.5) ? 1.0 : -1.0;
    m_roundBias = m_rng.pick(std::array{0.0, 0.15, 0.5, 0.85, 1.0});
    m_coneRatio = m_rng.range(1.1, 2.0);
    const double rm = m_rng.unit();
    m_roofMode = rm < 0.45 ? RoofMode::Cones : rm < 0.8 ? RoofMode::Crenels : RoofMode::Mixed;
}

void ScenePainter::paintSky(QPainter &p)
{
    QLinearGradient g(0, 0, 0, m_horizonY);
    g.setColorAt(0, m_skyTop);
    g.setColorAt(0.6, m_skyMid);
    g.setColorAt(1, m_horizon);
    p.fillRect(QRectF(0, 0, m_w, m_h), g);
}

void ScenePainter::paintStars(QPainter &p)
{
    const int count = static_cast<int>(m_w * m_h / 900.0);
    for (int i = 0; i < count; ++i) {
        const double x = m_rng.range(0, m_w);
        const double fall = m_rng.unit();
        const double y = m_horizonY * fall * m_rng.unit();
        const double bright = m_rng.range(0.25, 1.0);
        const double size = m_rng.chance(0.12) ? 1.6 : 0.9;
        const int alpha = static_cast<int>(255 * bright * (1.0 - y / m_horizonY));
        p.setBrush(QColor(255, 250, 235, std::clamp(alpha, 0, 255)));
        p.drawEllipse(QPointF(x, y), size * m_h / 600.0 + 0.35, size * m_h / 600.0 + 0.35);
    }
}

void ScenePainter::paintSun(QPainter &p)
{
    const double r = m_h * (m_daylight == Daylight::Day ? 0.04 : 0.055);
    const QColor core = m_daylight == Daylight::Day      ? QColor(255, 252, 236)
                        : m_daylight == Daylight::Golden ? QColor(255, 232, 170)
                                                         : QColor(255, 178, 96);
    const double glow = m_h * (m_daylight == Daylight::Day ? 0.28 : 0.45);
    QRadialGradient g(m_lightPos, glow);
    g.setColorAt(0, withAlpha(core, 150));
    g.setColorAt(0.25, withAlpha(core, 50));
    g.setColorAt(1, withAlpha(core, 0));
    p.fillRect(QRectF(m_lightPos.x() - glow, m_lightPos.y() - glow, 2 * glow, 2 * glow), g);
    p.setBrush(core);
    p.drawEllipse(m_lightPos, r, r);
}

void ScenePainter::paintMoon(QPainter &p)
{
    const double r = m_h * m_rng.range(0.028, 0.042);
    const QColor light(238, 232, 206);
    QRadialGradient g(m_lightPos, r * 6);
    g.setColorAt(0, withAlpha(light, 70));
    g.setColorAt(1, withAlpha(light, 0));
    p.fillRect(QRectF(m_lightPos.x() - r * 6, m_lightPos.y() - r * 6, r * 12, r * 12), g);
    QPainterPath disc;
    disc.addEllipse(m_lightPos, r, r);
    if (m_rng.chance(0.55)) {
        QPainterPath bite;
        const double dx = r * m_rng.range(0.45, 0.8) * (m_lightFromLeft ? 1.0 : -1.0);
        bite.addEllipse(m_lightPos + QPointF(dx, -r * 0.15), r, r);
        disc = disc.subtracted(bite);
    }
    p.fillPath(disc, light);
}

void ScenePainter::paintCloud(QPainter &p, QPointF centre, double width, double height, bool streak)
{
    QColor top, bottom;
    switch (m_daylight) {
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
    if (streak) {
        cloud.addEllipse(centre, width / 2, height / 2);
        const int n = m_rng.intRange(1, 3);
        for (int i = 0; i < n; ++i) {
            const double dx = width * m_rng.range(-0.3, 0.3);
            const double dy = height * m_rng.range(-0.4, 0.2);
            const double wr = width * m_rng.range(0.2, 0.35);
            cloud.addEllipse(centre + QPointF(dx, dy), wr, height * 0.45);
        }
    } else {
        const int n = m_rng.intRange(4, 7);
        cloud.addEllipse(centre + QPointF(0, height * 0.1), width / 2, height * 0.28);
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) / n;
            const double bump = 1.0 - std::abs(t - 0.5) * 1.3;
            const double r = height * bump * m_rng.range(0.45, 0.7);
            const double x = centre.x() - width * 0.42 + width * 0.84 * t;
            const double y = centre.y() + height * 0.12 - r * m_rng.range(0.5, 0.9);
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

void ScenePainter::paintClouds(QPainter &p)
{
    int count = 0;
    bool streaks = false;
    switch (m_daylight) {
    case Daylight::Day:
        count = m_rng.intRange(1, 5);
        streaks = m_rng.chance(0.25);
        break;
    case Daylight::Golden:
        count = m_rng.intRange(1, 4);
        streaks = m_rng.chance(0.5);
        break;
    case Daylight::Dusk:
        count = m_rng.intRange(2, 6);
        streaks = true;
        break;
    case Daylight::Overcast:
        count = m_rng.intRange(9, 14);
        break;
    case Daylight::Night:
        count = m_rng.intRange(0, 3);
        streaks = true;
        break;
    }
    for (int i = 0; i < count; ++i) {
        const double x = m_w * m_rng.range(-0.05, 1.05);
        const double y = m_horizonY * m_rng.range(0.1, m_daylight == Daylight::Overcast ? 0.8 : 0.6);
        const double scale = 0.6 + 0.7 * (y / m_horizonY);
        if (streaks) {
            const double width = m_w * m_rng.range(0.2, 0.45);
            paintCloud(p, QPointF(x, y), width, m_h * 0.035 * scale, true);
        } else {
            const double width = m_w * m_rng.range(0.12, 0.26) * scale;
            const double height = width * m_rng.range(0.35, 0.55);
            paintCloud(p, QPointF(x, y), width, height, false);
        }
    }
}

void ScenePainter::paintMountains(QPainter &p, double baseY, double height, double haze, double roughness, bool snow)
{
    constexpr int n = 65;
    std::array<double, n> v{};
    v[0] = m_rng.unit();
    v[n - 1] = m_rng.unit();
    double amp = 1.0;
    for (int step = n - 1; step > 1; step /= 2) {
        for (int i = step / 2; i < n; i += step)
            v[i] = (v[i - step / 2] + v[i + step / 2]) / 2 + m_rng.range(-amp, amp);
        amp *= roughness;
    }
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double low = *lo;
    const double span = std::max(1e-6, *hi - *lo);
    QPolygonF ridge;
    for (int i = 0; i < n; ++i) {
        const double t = (v[i] - low) / span;
        ridge << QPointF(-m_w * 0.02 + m_w * 1.04 * i / (n - 1), baseY - height * (0.15 + 0.85 * t));
    }
    QPainterPath body;
    body.moveTo(ridge.first().x(), m_h);
    for (const QPointF &pt : ridge)
        body.lineTo(pt);
    body.lineTo(ridge.last().x(), m_h);
    body.closeSubpath();
    QLinearGradient g(0, baseY - height, 0, baseY);
    g.setColorAt(0, surface(m_mountain, haze));
    g.setColorAt(1, surface(m_mountain, std::min(1.0, haze + 0.2)));
    p.fillPath(body, g);

    if (snow) {
        const double line = baseY - height * m_rng.range(0.55, 0.75);
        QPolygonF cap;
        std::vector<double> lower(n);
        for (int i = 0; i < n; ++i) {
            const double jag = height * m_rng.range(-0.06, 0.06);
            lower[i] = std::max(ridge[i].y(), line + jag);
            cap << ridge[i];
        }
        for (int i = n - 1; i >= 0; --i)
            cap << QPointF(ridge[i].x(), lower[i]);
        p.setBrush(surface(QColor(246, 248, 252), haze * 0.8));
        p.drawPolygon(cap);
    }

    // Shadowed flanks make peaks read as volumes instead of a flat cut-out.
    QPainterPath shade;
    const int dir = m_lightFromLeft ? 1 : -1;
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
        flank << QPointF(foot, baseY + 2);
        shade.addPolygon(flank);
        shade.closeSubpath();
    }
    shade.setFillRule(Qt::WindingFill);
    p.fillPath(shade, QColor(0, 0, 20, static_cast<int>(70 * (1.0 - haze) * (2.0 - m_contrast) / 1.3)));
}

std::vector<double> ScenePainter::paintHills(QPainter &p, double baseY, double amplitude, double haze,
                                             const QColor &colour)
{
    constexpr double tau = 6.283185307179586;
    std::array<double, 3> freq{}, phase{};
    for (std::size_t k = 0; k < 3; ++k) {
        freq[k] = m_rng.range(0.6, 1.6) * (k + 1) * tau / m_w;
        phase[k] = m_rng.range(0, tau);
    }
    constexpr int n = 49;
    std::vector<double> profile(n);
    QPainterPath path;
    path.moveTo(-2, m_h);
    for (int i = 0; i < n; ++i) {
        const double x = -2 + (m_w + 4) * i / (n - 1);
        const double y =
            baseY - amplitude * (0.6 * std::sin(freq[0] * x + phase[0]) + 0.3 * std::sin(freq[1] * x + phase[1]) +
                                 0.12 * std::sin(freq[2] * x + phase[2]));
        profile[i] = y;
        path.lineTo(x, y);
    }
    path.lineTo(m_w + 2, m_h);
    path.closeSubpath();
    QLinearGradient g(0, baseY - amplitude, 0, baseY + m_h * 0.15);
    g.setColorAt(0, surface(scaled(colour, 1.05), haze));
    g.setColorAt(1, surface(scaled(colour, 0.82), haze * 0.7));
    p.fillPath(path, g);
    return profile;
}

void ScenePainter::paintTreeRow(QPainter &p, const std::vector<double> &profile, int count, double size, double haze)
{
    const int n = static_cast<int>(profile.size());
    for (int i = 0; i < count; ++i) {
        const double x = m_rng.range(0, m_w);
        const double f = std::clamp((x + 2) / (m_w + 4) * (n - 1), 0.0, n - 1.001);
        const int k = static_cast<int>(f);
        const double y = profile[k] + (profile[k + 1] - profile[k]) * (f - k);
        const double s = size * m_rng.range(0.7, 1.2);
        const double sink = s * m_rng.range(0.05, 0.6);
        paintTree(p, x, y + sink, s, haze);
    }
}

void ScenePainter::paintTree(QPainter &p, double x, double baseY, double size, double haze)
{
    const double r = m_rng.unit();
    switch (m_flora) {
    case Flora::Conifers:
        paintConifer(p, x, baseY, size * 1.3, r < 0.5 ? m_foliageDark : scaled(m_foliageDark, 1.2), haze);
        return;
    case Flora::Broadleaf:
        paintBroadleaf(p, x, baseY, size, r < 0.6 ? m_foliage : scaled(m_foliageDark, 1.15), haze);
        return;
    case Flora::Mixed:
        if (r < 0.45)
            paintConifer(p, x, baseY, size * 1.3, m_foliageDark, haze);
        else
            paintBroadleaf(p, x, baseY, size, m_foliage, haze);
        return;
    case Flora::Southern:
        if (r < 0.4)
            paintCypress(p, x, baseY, size * 1.4, m_foliageDark, haze);
        else
            paintBroadleaf(p, x, baseY, size * 0.9, scaled(m_foliage, 0.9), haze);
        return;
    }
}

void ScenePainter::paintConifer(QPainter &p, double x, double baseY, double height, const QColor &colour, double haze)
{
    const double w = height * 0.42;
    p.setBrush(surface(QColor(80, 60, 44), haze));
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
    const QPolygonF &lightSide = m_lightFromLeft ? left : right;
    const QPolygonF &darkSide = m_lightFromLeft ? right : left;
    for (const QPointF &pt : lightSide)
        lightHalf << pt;
    for (const QPointF &pt : darkSide)
        darkHalf << pt;
    lightHalf << QPointF(x, baseY - height);
    darkHalf << QPointF(x, baseY - height);
    p.setBrush(surface(colour, haze, 1.1));
    p.drawPolygon(lightHalf);
    p.setBrush(surface(colour, haze, m_contrast * 0.95));
    p.drawPolygon(darkHalf);
}

void ScenePainter::paintBroadleaf(QPainter &p, double x, double baseY, double size, const QColor &colour, double haze)
{
    p.setBrush(surface(QColor(86, 64, 46), haze));
    p.drawRect(QRectF(x - size * 0.05, baseY - size * 0.45, size * 0.1, size * 0.45));
    const QPointF crown(x, baseY - size * 0.68);
    const double side = m_lightFromLeft ? -1.0 : 1.0;
    QPainterPath dark, light;
    const int n = m_rng.intRange(3, 5);
    for (int i = 0; i < n; ++i) {
        const double dx = size * m_rng.range(-0.22, 0.22);
        const double dy = size * m_rng.range(-0.2, 0.12);
        const double r = size * m_rng.range(0.22, 0.32);
        dark.addEllipse(crown + QPointF(dx, dy), r, r * 0.92);
        light.addEllipse(crown + QPointF(dx + side * r * 0.25, dy - r * 0.28), r * 0.55, r * 0.5);
    }
    dark.setFillRule(Qt::WindingFill);
    light.setFillRule(Qt::WindingFill);
    p.fillPath(dark, surface(colour, haze, m_contrast));
    p.fillPath(light, surface(colour, haze, 1.08));
}

void ScenePainter::paintCypress(QPainter &p, double x, double baseY, double height, const QColor &colour, double haze)
{
    const double w = height * 0.2;
    QPainterPath shape;
    shape.moveTo(x, baseY - height);
    shape.cubicTo(x + w * 0.9, baseY - height * 0.6, x + w * 0.7, baseY - height * 0.1, x, baseY);
    shape.cubicTo(x - w * 0.7, baseY - height * 0.1, x - w * 0.9, baseY - height * 0.6, x, baseY - height);
    QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
    g.setColorAt(m_lightFromLeft ? 0 : 1, surface(colour, haze, 1.15));
    g.setColorAt(m_lightFromLeft ? 1 : 0, surface(colour, haze, m_contrast * 0.9));
    p.fillPath(shape, g);
}

void ScenePainter::paintBushes(QPainter &p, double x0, double x1, double y, double size, double haze)
{
    const int clumps = m_rng.intRange(2, 5);
    for (int c = 0; c < clumps; ++c) {
        const double cx = m_rng.range(x0, x1);
        const int n = m_rng.intRange(2, 4);
        if (std::abs(cx - m_gateX) < m_u * 2.5)
            continue;
        for (int i = 0; i < n; ++i) {
            const double x = cx + size * m_rng.range(-1.2, 1.2);
            paintBush(p, x, y, size, haze);
        }
    }
}

void ScenePainter::paintBush(QPainter &p, double x, double y, double size, double haze)
{
    const double r = size * m_rng.range(0.45, 0.9);
    const double dy = size * m_rng.range(-0.1, 0.3);
    p.setBrush(surface(m_foliageDark, haze, m_contrast * 1.1));
    p.drawEllipse(QPointF(x, y + dy), r, r * 0.7);
    p.setBrush(surface(m_foliage, haze, 0.95));
    p.drawEllipse(QPointF(x + (m_lightFromLeft ? -r : r) * 0.25, y + dy - r * 0.2), r * 0.55, r * 0.4);
}

void ScenePainter::paintSkirt(QPainter &p, double foot)
{
    // a nearer wooded rise hides where the castle's ground meets the plain
    double y = std::min(foot + m_h * m_rng.range(0.0, 0.06), m_h * 0.9);
    if (m_lake)
        y = std::min(y, m_waterY - m_h * 0.015);
    const std::vector<double> skirt = paintHills(p, y, m_h * 0.02, m_castleHaze * 0.4, scaled(m_grass, 0.92));
    paintTreeRow(p, skirt, m_rng.intRange(6, 16), m_u * 1.9, m_castleHaze * 0.4);
}

void ScenePainter::paintCliff(QPainter &p, double xl, double xr)
{
    const double u = m_u;
    const double top = m_base + u * 0.2;
    const double foot = m_h * m_rng.range(0.74, 0.84);
    constexpr int steps = 7;
    QPolygonF rightSide, leftSide;
    for (const double dir : {1.0, -1.0}) {
        QPolygonF &side = dir > 0 ? rightSide : leftSide;
        double x = dir > 0 ? xr : xl;
        for (int i = 1; i <= steps; ++i) {
            x += dir * u * m_rng.range(-0.2, 1.5);
            const double y = top + (foot - top) * (i - m_rng.range(0.0, 0.5)) / steps;
            side << QPointF(x, y);
        }
    }
    QPolygonF outline;
    outline << QPointF(xl, top) << QPointF(xr, top);
    for (const QPointF &pt : rightSide)
        outline << pt;
    outline << QPointF(rightSide.last().x(), m_h) << QPointF(leftSide.last().x(), m_h);
    for (int i = steps - 1; i >= 0; --i)
        outline << leftSide[i];
    QPainterPath rock;
    rock.addPolygon(outline);
    rock.closeSubpath();
    QLinearGradient g(0, top, 0, foot);
    g.setColorAt(0, surface(scaled(m_rock, 1.08), m_castleHaze));
    g.setColorAt(1, surface(scaled(m_rock, 0.78), m_castleHaze));
    p.fillPath(rock, g);

    p.save();
    p.setClipPath(rock);
    // lit and shaded facets make the mass read as rock rather than a mound
    const double x0 = leftSide.last().x();
    const double x1 = rightSide.last().x();
    const int facets = m_rng.intRange(7, 12);
    const QColor light(255, 246, 226, 34);
    const QColor dark(0, 0, 20, 60);
    for (int i = 0; i < facets; ++i) {
        const double fx = m_rng.range(x0, x1);
        const double fy = top + (foot - top) * m_rng.range(-0.1, 0.6);
        const double fw = u * m_rng.range(0.8, 2.2);
        const double fh = (foot - top) * m_rng.range(0.3, 0.7);
        const double lean = u * m_rng.range(-0.6, 0.6);
        const QPointF crestTop(fx, fy);
        const QPointF crestFoot(fx + lean, fy + fh);
        QPolygonF a, b;
        a << crestTop << crestFoot << QPointF(fx + lean - fw * 0.5, fy + fh * 0.85)
          << QPointF(fx - fw * 0.5, fy + fw * 0.4);
        b << crestTop << crestFoot << QPointF(fx + lean + fw * 0.5, fy + fh * 0.85)
          << QPointF(fx + fw * 0.5, fy + fw * 0.4);
        p.setBrush(m_lightFromLeft ? light : dark);
        p.drawPolygon(a);
        p.setBrush(m_lightFromLeft ? dark : light);
        p.drawPolygon(b);
    }
    p.setPen(QPen(QColor(0, 0, 0, 45), std::max(0.8, u * 0.1)));
    const int strata = m_rng.intRange(2, 4);
    for (int i = 0; i < strata; ++i) {
        const double sy = top + (foot - top) * (i + 1) / (strata + 1.5);
        const double tilt = u * m_rng.range(-0.8, 0.8);
        p.drawLine(QPointF(x0, sy - tilt), QPointF(x1, sy + tilt));
    }
    p.setPen(Qt::NoPen);
    QPolygonF flank;
    const QPolygonF &darkSide = m_lightFromLeft ? rightSide : leftSide;
    const double edge = m_lightFromLeft ? xr : xl;
    const double inward = m_lightFromLeft ? -1.0 : 1.0;
    flank << QPointF(edge, top);
    for (const QPointF &pt : darkSide)
        flank << pt;
    flank << QPointF(darkSide.last().x(), m_h) << QPointF(darkSide.last().x() + inward * m_halfW * 0.8, m_h)
          << QPointF(edge + inward * m_halfW * 0.2, top + (foot - top) * 0.35);
    p.setBrush(QColor(0, 0, 16, 70));
    p.drawPolygon(flank);
    p.restore();
    const int tufts = m_rng.intRange(2, 6);
    for (int i = 0; i < tufts; ++i) {
        const double tx = m_rng.range(x0 + u, x1 - u);
        const double ty = top + (foot - top) * m_rng.range(0.3, 0.9);
        paintBush(p, tx, ty, u * 0.7, m_castleHaze);
    }
    paintSkirt(p, foot);
}

void ScenePainter::paintSetting(QPainter &p)
{
    const double u = m_u;
    // bastions reach beyond the nominal width
    const double extra = m_build == Build::Fortress ? u * 2.0 : 0.0;
    const double xl = m_cx - m_halfW * 1.08 - extra;
    const double xr = m_cx + m_halfW * 1.08 + extra;
    if (m_setting == Setting::Hill) {
        const double top = m_base + u * 0.2;
        const double foot = std::min(m_h * 0.86, m_base + m_h * m_rng.range(0.18, 0.3));
        const double spreadL = m_halfW * m_rng.range(0.8, 2.0);
        const double spreadR = m_halfW * m_rng.range(0.8, 2.0);
        QPainterPath hill;
        hill.moveTo(xl - spreadL, m_h);
        hill.lineTo(xl - spreadL, foot);
        hill.cubicTo(xl - spreadL * 0.45, foot, xl - spreadL * 0.4, top, xl, top);
        hill.lineTo(xr, top);
        hill.cubicTo(xr + spreadR * 0.4, top, xr + spreadR * 0.45, foot, xr + spreadR, foot);
        hill.lineTo(xr + spreadR, m_h);
        hill.closeSubpath();
        QLinearGradient g(0, top, 0, foot);
        g.setColorAt(0, surface(scaled(m_grass, 1.06), m_castleHaze));
        g.setColorAt(1, surface(scaled(m_grass, 0.85), m_castleHaze * 0.5));
        p.fillPath(hill, g);
        // shading the far flank rounds the hill
        QLinearGradient s(xl - spreadL, 0, xr + spreadR, 0);
        s.setColorAt(m_lightFromLeft ? 0.55 : 0.45, QColor(0, 0, 0, 0));
        s.setColorAt(m_lightFromLeft ? 1.0 : 0.0, QColor(0, 0, 20, 70));
        p.fillPath(hill, s);
        // meadow patches break up the large slope
        p.save();
        p.setClipPath(hill);
        const int patches = m_rng.intRange(3, 6);
        for (int i = 0; i < patches; ++i) {
            const double px = m_rng.range(xl - spreadL, xr + spreadR);
            const double py = m_rng.range(top + u * 2, foot);
            const double pw = m_halfW * m_rng.range(0.3, 0.7);
            const bool lighter = m_rng.chance(0.5);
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
        const int trees = m_rng.intRange(4, 12);
        for (int i = 0; i < trees; ++i) {
            const bool left = m_rng.chance(0.5);
            const double t = m_rng.range(0.25, 1.0);
            const double x = left ? xl - spreadL * t * 0.8 : xr + spreadR * t * 0.8;
            const double y = top + (foot - top) * std::min(1.0, t * 1.1) + u * 0.5;
            const double size = u * m_rng.range(1.3, 2.2);
            paintTree(p, x, y, size, m_castleHaze);
        }
        paintSkirt(p, foot);
        return;
    }
    if (m_setting == Setting::Cliff) {
        paintCliff(p, xl, xr);
        return;
    }
    if (m_setting == Setting::Flat) {
        QLinearGradient g(0, m_base - u, 0, m_h);
        g.setColorAt(0, surface(m_grass, m_castleHaze + 0.1));
        g.setColorAt(1, surface(scaled(m_grass, 0.8), 0));
        p.fillRect(QRectF(0, m_horizonY + (m_base - m_horizonY) * 0.5, m_w, m_h), g);
        if (!m_moat && m_rng.chance(0.6)) {
            QPolygonF track;
            const double gx = m_cx + m_halfW * m_rng.range(-0.2, 0.2);
            const double fx = gx + m_w * m_rng.range(-0.2, 0.2);
            track << QPointF(gx - u * 0.6, m_base) << QPointF(gx + u * 0.6, m_base) << QPointF(fx + u * 4, m_h)
                  << QPointF(fx - u * 4, m_h);
            p.setBrush(surface(QColor(176, 160, 124), m_castleHaze, 0.95));
            p.drawPolygon(track);
        }
        // trees grow with nearness to give the plain depth
        const int trees = m_rng.intRange(2, 7);
        std::vector<QPointF> spots;
        for (int i = 0; i < trees; ++i) {
            const double tx = m_rng.range(0, m_w);
            const double ty = m_rng.range(m_base + u * 0.5, m_h * 0.9);
            const double reach = m_halfW * 1.25 + u * (m_build == Build::Fortress ? 5 : 3);
            if (std::abs(tx - m_cx) > reach)
                spots.emplace_back(tx, ty);
        }
        std::stable_sort(spots.begin(), spots.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        for (const QPointF &spot : spots) {
            const double depth = (spot.y() - m_base) / (m_h - m_base);
            paintTree(p, spot.x(), spot.y(), u * (1.6 + 3.0 * depth), m_castleHaze * (1.0 - depth));
        }
        if (m_moat) {
            QPainterPath bank;
            bank.addRoundedRect(
                QRectF(xl - u * 2.5, m_base - u * 0.3, xr - xl + u * 5, m_moatBottom - m_base + u * 0.9), u * 1.5,
                u * 1.5);
            p.fillPath(bank, surface(scaled(m_grass, 0.8), m_castleHaze));
        }
        return;
    }
    // the castle needs a strip of ground at the waterline
    const double bank = m_waterY + 1;
    QLinearGradient g(0, m_horizonY, 0, bank);
    g.setColorAt(0, surface(m_grass, m_castleHaze + 0.15));
    g.setColorAt(1, surface(scaled(m_grass, 0.8), m_castleHaze));
    p.fillRect(QRectF(0, m_horizonY, m_w, bank - m_horizonY), g);
    QPainterPath isle;
    isle.moveTo(xl - u * 1.5, bank);
    isle.quadTo(xl - u * 0.5, m_base - u * 0.4, xl, m_base - u * 0.4);
    isle.lineTo(xr, m_base - u * 0.4);
    isle.quadTo(xr + u * 0.5, m_base - u * 0.4, xr + u * 1.5, bank);
    isle.closeSubpath();
    p.fillPath(isle, surface(m_rock, m_castleHaze, 0.9));
}

double ScenePainter::splitOf(const QRectF &box) const
{
    return box.left() + box.width() * (m_lightFromLeft ? 0.68 : 0.32);
}

void ScenePainter::fillMasonry(QPainter &p, const QPainterPath &shape, const QRectF &box, bool round, double haze,
                               const QColor &stone)
{
    const QColor light = surface(stone, haze, 1.0);
    const QColor dark = surface(stone, haze, m_contrast);
    if (round) {
        QLinearGradient g(box.left(), 0, box.right(), 0);
        const QColor high = surface(stone, haze, 1.1);
        const QColor mid = surface(stone, haze, 0.95);
        if (m_lightFromLeft) {
            g.setColorAt(0, mid);
            g.setColorAt(0.3, high);
            g.setColorAt(1, dark);
        } else {
            g.setColorAt(0, dark);
            g.setColorAt(0.7, high);
            g.setColorAt(1, mid);
        }
        p.fillPath(shape, g);
        return;
    }
    p.fillPath(shape, light);
    const double split = splitOf(box);
    const double margin = box.width();
    const QRectF shadow =
        m_lightFromLeft
            ? QRectF(split, box.top() - margin, box.right() - split + margin, box.height() + 2 * margin)
            : QRectF(box.left() - margin, box.top() - margin, split - box.left() + margin, box.height() + 2 * margin);
    p.save();
    p.setClipRect(shadow);
    p.fillPath(shape, dark);
    p.restore();
}

void ScenePainter::drawWindow(QPainter &p, const QRectF &r, bool arched, double haze)
{
    QColor c = surface(QColor(44, 38, 42), haze * 0.5);
    if ((m_daylight == Daylight::Night || m_daylight == Daylight::Dusk) &&
        m_rng.chance(m_daylight == Daylight::Night ? 0.5 : 0.25)) {
        c = QColor(255, 200, 116);
        const double g = r.width() * 2.2;
        QRadialGradient glow(r.center(), g);
        glow.setColorAt(0, QColor(255, 190, 100, 70));
        glow.setColorAt(1, QColor(255, 190, 100, 0));
        p.fillRect(r.adjusted(-g, -g, g, g), glow);
    }
    if (arched)
        p.fillPath(archPath(r), c);
    else
        p.fillRect(r, c);
}

void ScenePainter::drawWall(QPainter &p, double x0, double x1, double top, double base, double haze, bool windows)
{
    const double u = m_u;
    QPainterPath shape;
    shape.addRect(QRectF(x0, top, x1 - x0, base - top));
    addMerlons(shape, x0, x1, top, u * 0.55, u * 0.5);
    shape.setFillRule(Qt::WindingFill);
    QLinearGradient g(0, top, 0, base);
    g.setColorAt(0, surface(m_stone, haze, 0.95));
    g.setColorAt(1, surface(m_stone, haze, 0.8));
    p.fillPath(shape, g);
    p.fillRect(QRectF(x0, top + u * 0.2, x1 - x0, u * 0.14), QColor(0, 0, 0, 40));
    // faint ashlar blocks keep large walls from looking flat
    const int blocks = static_cast<int>((x1 - x0) * (base - top) / (u * u * 3));
    for (int i = 0; i < blocks; ++i) {
        const double bx = m_rng.range(x0, x1 - u);
        const double by = m_rng.range(top + u * 0.5, base - u * 0.4);
        const bool lighter = m_rng.chance(0.5);
        p.fillRect(QRectF(bx, by, u * 0.9, u * 0.35), lighter ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 22));
    }
    if (windows) {
        const int n = static_cast<int>((x1 - x0) / (u * 3));
        for (int i = 0; i < n; ++i) {
            if (m_rng.chance(0.5))
                continue;
            const double wx = x0 + (x1 - x0) * (i + 0.5) / n;
            drawWindow(p, QRectF(wx - u * 0.16, top + u * 0.9, u * 0.32, u * 0.8), true, haze);
        }
    }
}

QPointF ScenePainter::drawCone(QPainter &p, double x, double width, double baseY, double height, double haze)
{
    const double half = width * 0.6;
    const QPointF apex(x, baseY - height);
    QPainterPath roof;
    roof.moveTo(x - half, baseY);
    roof.quadTo(x - half * 0.5, baseY - height * 0.25, apex.x(), apex.y());
    roof.quadTo(x + half * 0.5, baseY - height * 0.25, x + half, baseY);
    roof.quadTo(x, baseY + width * 0.16, x - half, baseY);
    QLinearGradient g(x - half, 0, x + half, 0);
    const QColor light = surface(m_roof, haze, 1.12);
    const QColor dark = surface(m_roof, haze, m_contrast * 0.9);
    g.setColorAt(m_lightFromLeft ? 0.25 : 0.75, light);
    g.setColorAt(m_lightFromLeft ? 1.0 : 0.0, dark);
    g.setColorAt(m_lightFromLeft ? 0.0 : 1.0, surface(m_roof, haze, 0.95));
    p.fillPath(roof, g);
    p.setPen(QPen(surface(QColor(60, 56, 52), haze), std::max(1.0, width * 0.05)));
    p.drawLine(apex, apex - QPointF(0, height * 0.1));
    p.setPen(Qt::NoPen);
    return apex - QPointF(0, height * 0.1);
}

QPointF ScenePainter::drawPyramid(QPainter &p, double x0, double x1, double baseY, double height, double haze)
{
    const double o = (x1 - x0) * 0.08;
    const double split = splitOf(QRectF(x0, 0, x1 - x0, 1));
    const QPointF apex((x0 + x1) / 2 + (split - (x0 + x1) / 2) * 0.3, baseY - height);
    QPolygonF front, side;
    front << QPointF(m_lightFromLeft ? x0 - o : x1 + o, baseY) << QPointF(split, baseY + o) << apex;
    side << QPointF(split, baseY + o) << QPointF(m_lightFromLeft ? x1 + o : x0 - o, baseY) << apex;
    p.setBrush(surface(m_roof, haze, 1.05));
    p.drawPolygon(front);
    p.setBrush(surface(m_roof, haze, m_contrast * 0.9));
    p.drawPolygon(side);
    return apex;
}

QPointF ScenePainter::drawDome(QPainter &p, double x, double width, double baseY, double haze)
{
    const double r = width * 0.55;
    QPainterPath dome;
    dome.moveTo(x - r, baseY);
    dome.cubicTo(x - r, baseY - r * 1.1, x - r * 0.2, baseY - r * 1.3, x, baseY - r * 1.5);
    dome.cubicTo(x + r * 0.2, baseY - r * 1.3, x + r, baseY - r * 1.1, x + r, baseY);
    dome.closeSubpath();
    QLinearGradient g(x - r, 0, x + r, 0);
    g.setColorAt(m_lightFromLeft ? 0.3 : 0.7, surface(m_roof, haze, 1.12));
    g.setColorAt(m_lightFromLeft ? 1.0 : 0.0, surface(m_roof, haze, m_contrast * 0.9));
    p.fillPath(dome, g);
    return QPointF(x, baseY - r * 1.5);
}

void ScenePainter::drawFlag(QPainter &p, QPointF foot, double size, double haze)
{
    const double pole = size * 1.8;
    p.setPen(QPen(surface(QColor(58, 54, 50), haze), std::max(0.9, size * 0.08)));
    p.drawLine(foot, foot - QPointF(0, pole));
    p.setPen(Qt::NoPen);
    const QPointF top = foot - QPointF(0, pole - size * 0.05);
    const double len = size * 1.4 * m_wind;
    const double fh = size * 0.7;
    QPainterPath flag;
    flag.moveTo(top);
    flag.cubicTo(top + QPointF(len * 0.35, -fh * 0.25), top + QPointF(len * 0.65, fh * 0.25),
                 top + QPointF(len, fh * 0.05));
    flag.lineTo(top + QPointF(len, fh * 1.05));
    flag.cubicTo(top + QPointF(len * 0.65, fh * 1.25), top + QPointF(len * 0.35, fh * 0.75), top + QPointF(0, fh));
    flag.closeSubpath();
    p.fillPath(flag, surface(m_flag1, haze * 0.5));
    if (m_flagSplit) {
        p.save();
        p.setClipRect(QRectF(top.x() - size * 2, top.y() + fh * 0.55, size * 4, fh));
        p.fillPath(flag, surface(m_flag2, haze * 0.5));
        p.restore();
    }
}

void ScenePainter::drawTower(QPainter &p, const Tower &t)
{
    const double u = m_u;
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
    fillMasonry(p, shape, QRectF(x0 - lip, crown, t.width + 2 * lip, t.base - crown), t.round, t.haze, m_stone);
    if (crenellated) {
        // corbels under the parapet read as machicolations
        p.fillRect(QRectF(x0, t.top, t.width, u * 0.16), QColor(0, 0, 0, 60));
        const int n = std::max(2, static_cast<int>(std::lround(t.width / (u * 0.55))));
        for (int i = 0; i < n; ++i)
            p.fillRect(QRectF(x0 + t.width * (i + 0.5) / n - u * 0.09, t.top, u * 0.18, u * 0.36), QColor(0, 0, 0, 70));
    }
    const double wx = t.round ? t.x : (x0 + splitOf(QRectF(x0, 0, t.width, 1))) / 2;
    for (int k = 0; k < t.windows; ++k) {
        const double wy = t.top + u * 1.2 + k * u * 2.2;
        if (wy + u * 1.8 > t.base)
            break;
        const double ww = u * (t.width > u * 3.5 ? 0.5 : 0.32);
        drawWindow(p, QRectF(wx - ww / 2, wy, ww, u * 0.9), true, t.haze);
    }
    QPointF peak(t.x, crown);
    switch (t.roof) {
    case Roof::Cone:
        peak = drawCone(p, t.x, t.width, t.top, t.width * t.coneRatio, t.haze);
        break;
    case Roof::Pyramid:
        peak = drawPyramid(p, x0, x0 + t.width, t.top, t.width * t.coneRatio * 0.8, t.haze);
        break;
    case Roof::Dome:
        peak = drawDome(p, t.x, t.width, t.top, t.haze);
        break;
    case Roof::Crenels:
        break;
    }
    if (t.flag)
        drawFlag(p, peak, u * 1.1, t.haze);
}

void ScenePainter::drawGate(QPainter &p, double x, double base, double width, double height, double haze)
{
    const double u = m_u;
    p.fillPath(archPath(QRectF(x - width / 2 - u * 0.3, base - height - u * 0.3, width + u * 0.6, height + u * 0.3)),
               surface(scaled(m_stone, 1.08), haze, 0.85));
    const QRectF opening(x - width / 2, base - height, width, height);
    const QPainterPath arch = archPath(opening);
    if (m_rng.chance(0.5)) {
        p.fillPath(arch, surface(QColor(118, 80, 48), haze));
        p.save();
        p.setClipPath(arch);
        p.setPen(QPen(QColor(0, 0, 0, 70), std::max(0.8, u * 0.08)));
        for (double px = opening.left() + width / 4; px < opening.right(); px += width / 4)
            p.drawLine(QPointF(px, opening.top()), QPointF(px, base));
        p.restore();
        p.setPen(Qt::NoPen);
        return;
    }
    p.fillPath(arch, surface(QColor(30, 26, 26), haze * 0.3));
    p.save();
    p.setClipPath(arch);
    p.setPen(QPen(surface(QColor(96, 90, 84), haze), std::max(0.8, u * 0.09)));
    const double bottom = base - height * 0.45;
    for (double px = opening.left() + width / 6; px < opening.right(); px += width / 6)
        p.drawLine(QPointF(px, opening.top()), QPointF(px, bottom));
    for (double py = opening.top() + height / 5; py < bottom; py += height / 5)
        p.drawLine(QPointF(opening.left(), py), QPointF(opening.right(), py));
    p.restore();
    p.setPen(Qt::NoPen);
}

void ScenePainter::drawHall(QPainter &p, double x0, double x1, double top, double base, double roofH, double haze,
                            int floors, bool grand)
{
    const double u = m_u;
    const QRectF body(x0, top, x1 - x0, base - top);
    QLinearGradient g(0, top, 0, base);
    g.setColorAt(0, surface(m_stone, haze, 0.98));
    g.setColorAt(1, surface(m_stone, haze, 0.84));
    p.fillRect(body, g);
    if (grand) {
        p.fillRect(QRectF(x0 - u * 0.15, top - u * 0.1, x1 - x0 + u * 0.3, u * 0.25), surface(m_stone, haze, 1.08));
        p.fillRect(QRectF(x0, top + u * 0.15, x1 - x0, u * 0.12), QColor(0, 0, 0, 40));
    }
    const double floorH = (base - top) / floors;
    const int cols = std::max(1, static_cast<int>((x1 - x0) / (u * (grand ? 1.5 : 2.4))));
    for (int f = 0; f < floors; ++f) {
        for (int c = 0; c < cols; ++c) {
            const double wx = x0 + (x1 - x0) * (c + 0.5) / cols;
            const double wy = top + floorH * f + floorH * 0.25;
            const double ww = u * (grand ? 0.55 : 0.4);
            const double wh = floorH * (grand ? 0.55 : 0.45);
            if (grand)
                p.fillRect(QRectF(wx - ww / 2 - u * 0.1, wy - u * 0.1, ww + u * 0.2, wh + u * 0.2),
                           surface(m_stone, haze, 1.1));
            drawWindow(p, QRectF(wx - ww / 2, wy, ww, wh), !grand, haze);
        }
    }
    const double o = u * 0.3;
    const double inset = std::min(roofH * 0.55, (x1 - x0) / 2);
    QPolygonF roof;
    roof << QPointF(x0 - o, top) << QPointF(x0 + inset, top - roofH) << QPointF(x1 - inset, top - roofH)
         << QPointF(x1 + o, top);
    QLinearGradient rg(0, top - roofH, 0, top);
    rg.setColorAt(0, surface(m_roof, haze, 1.08));
    rg.setColorAt(1, surface(m_roof, haze, 0.9));
    p.setBrush(rg);
    p.drawPolygon(roof);
    QPolygonF hip;
    if (m_lightFromLeft)
        hip << QPointF(x1 - inset, top - roofH) << QPointF(x1 + o, top) << QPointF(x1 - inset * 0.5, top);
    else
        hip << QPointF(x0 + inset, top - roofH) << QPointF(x0 - o, top) << QPointF(x0 + inset * 0.5, top);
    p.setBrush(QColor(0, 0, 20, 60));
    p.drawPolygon(hip);
    if (grand) {
        const int dormers = std::max(1, static_cast<int>((x1 - x0 - 2 * inset) / (u * 2.2)));
        for (int i = 0; i < dormers; ++i) {
            const double dx = x0 + inset + (x1 - x0 - 2 * inset) * (i + 0.5) / dormers;
            const double dy = top - roofH * 0.45;
            const QColor frame = surface(m_stone, haze, 1.05);
            p.fillRect(QRectF(dx - u * 0.45, dy, u * 0.9, u * 0.9), frame);
            QPolygonF gable;
            gable << QPointF(dx - u * 0.6, dy) << QPointF(dx, dy - u * 0.6) << QPointF(dx + u * 0.6, dy);
            p.setBrush(frame);
            p.drawPolygon(gable);
            drawWindow(p, QRectF(dx - u * 0.22, dy + u * 0.1, u * 0.44, u * 0.7), false, haze);
        }
    }
    const int chimneys = grand ? m_rng.intRange(1, 4) : m_rng.intRange(0, 1);
    for (int i = 0; i < chimneys; ++i) {
        const double cx = m_rng.range(x0 + inset, x1 - inset);
        const double ch = roofH * m_rng.range(0.5, 0.9);
        const QRectF stack(cx - u * 0.22, top - roofH * 0.75 - ch * 0.5, u * 0.44, ch);
        p.fillRect(stack, surface(m_stone, haze, 0.9));
        p.fillRect(QRectF(stack.left() - u * 0.08, stack.top(), stack.width() + u * 0.16, u * 0.18),
                   surface(m_stone, haze, 0.7));
    }
}

void ScenePainter::paintCastle(QPainter &p)
{
    const double u = m_u;
    const double base = m_base;
    const double x0 = m_cx - m_halfW;
    const double x1 = m_cx + m_halfW;
    const double wallH = u * m_rng.range(2.6, 4.0);
    const double back = u * m_rng.range(0.8, 1.6);
    const double backBase = base - back;
    const double backHaze = m_castleHaze + 0.07;
    const double sky = m_h * 0.05;
    const auto towerRoof = [this]() {
        if (m_roofMode == RoofMode::Cones)
            return Roof::Cone;
        if (m_roofMode == RoofMode::Crenels)
            return Roof::Crenels;
        return m_rng.chance(0.5) ? Roof::Cone : Roof::Crenels;
    };

    const bool backWall = m_rng.chance(0.7);
    if (backWall) {
        const double inset = u * m_rng.range(0.5, 3.0);
        drawWall(p, x0 + inset, x1 - inset, backBase - wallH * 0.9, base, backHaze, false);
        for (const double bx : {x0 + inset, x1 - inset}) {
            if (m_rng.chance(0.35))
                continue;
            Tower t;
            t.x = bx;
            t.width = u * m_rng.range(1.6, 2.4);
            t.top = backBase - wallH * m_rng.range(1.3, 1.7);
            t.base = base;
            t.round = m_rng.chance(m_roundBias);
            t.roof = towerRoof();
            t.haze = backHaze;
            t.coneRatio = m_coneRatio;
            drawTower(p, t);
        }
    }

    Tower keep;
    keep.x = m_cx + m_halfW * m_rng.range(-0.45, 0.45);
    keep.width = u * m_rng.range(3.4, 5.6);
    keep.round = m_rng.chance(m_roundBias * 0.5);
    const double kr = m_rng.unit();
    keep.roof = kr < 0.4 ? Roof::Crenels : kr < 0.75 ? (keep.round ? Roof::Cone : Roof::Pyramid) : towerRoof();
    keep.coneRatio = keep.round ? m_coneRatio * 0.8 : m_rng.range(0.6, 1.1);
    const double roofRoom = keep.roof == Roof::Crenels ? u * 1.4 : keep.width * keep.coneRatio;
    keep.top = std::max(base - wallH * m_rng.range(1.9, 2.8), sky + roofRoom + u * 2.0);
    keep.base = base;
    keep.haze = m_castleHaze + 0.03;
    keep.windows = 3;
    keep.flag = m_rng.chance(0.75);

    const bool hall = m_rng.chance(0.6);
    const double hallSide = keep.x < m_cx ? 1.0 : -1.0;
    const double hallNear = keep.x + hallSide * (keep.width / 2 + u * 0.5);
    const double hallFar = hallNear + hallSide * u * m_rng.range(4.0, 7.0);
    const double hallTop = backBase - wallH * m_rng.range(0.9, 1.3);
    const double hallRoof = u * m_rng.range(1.4, 2.4);
    const bool keepFirst = m_rng.chance(0.5);
    if (hall && !keepFirst)
        drawHall(p, std::min(hallNear, hallFar), std::max(hallNear, hallFar), hallTop, base, hallRoof, backHaze, 1,
                 false);
    drawTower(p, keep);
    if (hall && keepFirst)
        drawHall(p, std::min(hallNear, hallFar), std::max(hallNear, hallFar), hallTop, base, hallRoof, backHaze, 1,
                 false);
    if (keep.roof == Roof::Crenels && !keep.round && m_rng.chance(0.6)) {
        for (const double side : {-1.0, 1.0}) {
            Tower b;
            b.x = keep.x + side * keep.width / 2;
            b.width = u * 1.1;
            b.top = keep.top - u * 1.3;
            b.base = keep.top + u * 1.2;
            b.roof = Roof::Cone;
            b.coneRatio = 1.6;
            b.haze = keep.haze;
            b.windows = 0;
            drawTower(p, b);
        }
    }

    const double wallTop = base - wallH;
    const double wallFoot = m_moat ? base + 1 : base + u * 0.4;
    drawWall(p, x0, x1, wallTop, wallFoot, m_castleHaze, true);

    const int middle = m_rng.intRange(0, 2);
    std::vector<double> xs;
    xs.push_back(x0);
    for (int i = 1; i <= middle; ++i)
        xs.push_back(x0 + (x1 - x0) * i / (middle + 1));
    xs.push_back(x1);
    const std::size_t gap = static_cast<std::size_t>(m_rng.intRange(0, static_cast<int>(xs.size()) - 2));
    const double gateX = (xs[gap] + xs[gap + 1]) / 2;
    m_gateX = gateX;
    const double gateW = u * m_rng.range(1.4, 2.0);
    const bool gatehouse = m_rng.chance(0.35);
    const double cornerW = u * m_rng.range(2.2, 3.2);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        Tower t;
        t.x = xs[i];
        const bool corner = i == 0 || i + 1 == xs.size();
        t.width = corner ? cornerW : cornerW * m_rng.range(0.7, 0.9);
        const double rise = wallH * m_rng.range(1.35, 1.8);
        t.top = std::max(base - rise, sky + t.width * m_coneRatio);
        t.base = wallFoot;
        t.round = m_rng.chance(m_roundBias);
        t.roof = towerRoof();
        t.haze = m_castleHaze;
        t.windows = 2;
        t.coneRatio = m_coneRatio;
        t.flag = corner && m_rng.chance(0.3);
        drawTower(p, t);
    }
    if (gatehouse) {
        for (const double side : {-1.0, 1.0}) {
            Tower t;
            t.x = gateX + side * (gateW / 2 + u * 0.8);
            t.width = u * 1.6;
            t.top = wallTop - u * 1.2;
            t.base = wallFoot;
            t.round = m_rng.chance(m_roundBias);
            t.roof = m_roofMode == RoofMode::Cones ? Roof::Cone : Roof::Crenels;
            t.haze = m_castleHaze;
            t.windows = 1;
            t.coneRatio = m_coneRatio;
            drawTower(p, t);
        }
    }
    drawGate(p, gateX, wallFoot - (m_moat ? 0 : u * 0.4), gateW, wallH * 0.55, m_castleHaze);
}

void ScenePainter::paintChateau(QPainter &p)
{
    const double u = m_u;
    const double base = m_base;
    const int floors = m_rng.intRange(2, 3);
    const double floorH = u * m_rng.range(1.3, 1.7);
    const double bodyHalf = m_halfW * m_rng.range(0.42, 0.62);
    const double bodyTop = base - floors * floorH;
    const double roofH = u * m_rng.range(2.0, 3.2);
    const double foot = m_moat ? base + 1 : base + u * 0.3;
    const double towerW = u * m_rng.range(2.4, 3.4);
    const double cone = m_rng.range(1.5, 2.3);

    if (m_rng.chance(0.6)) {
        const double wingTop = base - (floors - 1) * floorH - floorH * 0.3;
        const double wingRoof = roofH * 0.75;
        const bool endTowers = m_rng.chance(0.6);
        drawHall(p, m_cx - m_halfW, m_cx - bodyHalf, wingTop, foot, wingRoof, m_castleHaze + 0.02, floors - 1, true);
        drawHall(p, m_cx + bodyHalf, m_cx + m_halfW, wingTop, foot, wingRoof, m_castleHaze + 0.02, floors - 1, true);
        if (endTowers) {
            for (const double x : {m_cx - m_halfW, m_cx + m_halfW}) {
                Tower t;
                t.x = x;
                t.width = towerW * 0.85;
                t.top = wingTop - u * 0.4;
                t.base = foot;
                t.roof = Roof::Cone;
                t.coneRatio = cone;
                t.haze = m_castleHaze;
                t.windows = floors - 1;
                drawTower(p, t);
            }
        }
    }
    const double lanternX = m_cx;
    m_gateX = m_cx;
    const bool lantern = m_rng.chance(0.55);
    drawHall(p, m_cx - bodyHalf, m_cx + bodyHalf, bodyTop, foot, roofH, m_castleHaze, floors, true);
    if (lantern) {
        Tower t;
        t.x = lanternX;
        t.width = u * m_rng.range(1.6, 2.4);
        t.top = bodyTop - roofH - u * m_rng.range(1.0, 2.2);
        t.base = bodyTop - roofH * 0.6;
        t.roof = m_rng.chance(0.5) ? Roof::Dome : Roof::Cone;
        t.coneRatio = cone * 0.9;
        t.haze = m_castleHaze;
        t.windows = 1;
        t.flag = m_rng.chance(0.5);
        drawTower(p, t);
    } else {
        const double pw = bodyHalf * m_rng.range(0.25, 0.4);
        drawHall(p, m_cx - pw, m_cx + pw, bodyTop - floorH * 0.5, foot, roofH * 1.3, m_castleHaze, floors, true);
    }
    const bool towers = m_rng.chance(0.8);
    if (towers) {
        for (const double x : {m_cx - bodyHalf, m_cx + bodyHalf}) {
            Tower t;
            t.x = x;
            t.width = towerW;
            t.top = bodyTop - u * m_rng.range(0.0, 1.0);
            t.base = foot;
            t.roof = Roof::Cone;
            t.coneRatio = cone;
            t.haze = m_castleHaze;
            t.windows = floors;
            t.flag = m_rng.chance(0.35);
            drawTower(p, t);
        }
    }
    const double dw = u * 1.1;
    p.fillPath(archPath(QRectF(m_cx - dw / 2, foot - floorH * 0.8, dw, floorH * 0.8)),
               surface(QColor(70, 52, 40), m_castleHaze));
    if (m_moat) {
        p.fillRect(QRectF(m_cx - u * 1.2, base, u * 2.4, m_moatBottom - base + u * 0.3),
                   surface(m_stone, m_castleHaze, 0.85));
    }
}

void ScenePainter::paintFortress(QPainter &p)
{
    const double u = m_u;
    const double base = m_base;
    const double wallH = u * m_rng.range(2.3, 3.1);
    const double rec = u * m_rng.range(0.9, 1.4);
    const double rampart = u * 0.8;
    const double yTop = base - wallH;
    const double innerBase = yTop - rec;

    const int halls = m_rng.intRange(2, 4);
    for (int i = 0; i < halls; ++i) {
        const double hx = m_cx + m_halfW * (-0.85 + 1.4 * (i + m_rng.range(0.0, 0.6)) / halls);
        const double hw = u * m_rng.range(3.0, 5.5);
        const double ht = innerBase - rampart - u * m_rng.range(1.0, 2.4);
        const double hr = u * m_rng.range(1.0, 1.6);
        drawHall(p, hx, hx + hw, ht, innerBase + u, hr, m_castleHaze + 0.05, 1, false);
    }
    if (m_rng.chance(0.65)) {
        Tower spire;
        spire.x = m_cx + m_halfW * m_rng.range(-0.5, 0.5);
        spire.width = u * m_rng.range(1.3, 1.8);
        spire.top = innerBase - u * m_rng.range(3.0, 4.2);
        spire.base = innerBase + u;
        spire.round = false;
        spire.roof = Roof::Pyramid;
        spire.coneRatio = 3.0;
        spire.haze = m_castleHaze + 0.04;
        spire.windows = 1;
        drawTower(p, spire);
    }
    if (m_rng.chance(0.5)) {
        Tower keep;
        keep.x = m_cx + m_halfW * m_rng.range(-0.4, 0.4);
        keep.width = u * m_rng.range(2.6, 3.6);
        keep.top = innerBase - u * m_rng.range(2.8, 4.0);
        keep.base = innerBase + u;
        keep.round = m_rng.chance(m_roundBias);
        keep.roof = Roof::Crenels;
        keep.haze = m_castleHaze + 0.03;
        keep.windows = 2;
        keep.flag = true;
        drawTower(p, keep);
    } else {
        drawFlag(p, QPointF(m_cx + m_halfW * m_rng.range(-0.3, 0.3), innerBase - rampart), u * 1.8, m_castleHaze);
    }

    const double left = m_cx - m_halfW - u;
    const double right = m_cx + m_halfW + u;
    const double foot = m_moat ? base + 1 : base + u * 0.3;
    const int bastions = m_rng.intRange(2, 3);
    const double span = (right - left) / bastions;
    const double bw = span * m_rng.range(0.3, 0.4);

    const double c0 = left + span * 0.5 - bw;
    const double c1 = right - span * 0.5 + bw;
    p.fillRect(QRectF(c0, innerBase - rampart, c1 - c0, rampart + 0.5), surface(m_grass, m_castleHaze + 0.03, 0.85));
    p.fillRect(QRectF(c0, innerBase, c1 - c0, foot - rec - innerBase + u * 0.2),
               surface(m_stone, m_castleHaze + 0.03, 0.88));
    p.fillRect(QRectF(c0, innerBase, c1 - c0, u * 0.2), surface(m_stone, m_castleHaze, 1.1));
    const std::size_t gateBay = static_cast<std::size_t>(m_rng.intRange(0, bastions - 2));
    const QColor lightFace = surface(m_stone, m_castleHaze, 1.0);
    const QColor darkFace = surface(m_stone, m_castleHaze, m_contrast);
    for (int i = 0; i < bastions; ++i) {
        const double xs = left + span * (i + 0.5);
        const double batter = u * 0.35;
        QPolygonF faceL, faceR, top;
        faceL << QPointF(xs - bw, yTop - rec) << QPointF(xs, yTop) << QPointF(xs, foot)
              << QPointF(xs - bw - batter, foot - rec);
        faceR << QPointF(xs, yTop) << QPointF(xs + bw, yTop - rec) << QPointF(xs + bw + batter, foot - rec)
              << QPointF(xs, foot);
        top << QPointF(xs - bw, yTop - rec) << QPointF(xs, yTop) << QPointF(xs + bw, yTop - rec)
            << QPointF(xs + bw * 0.8, yTop - rec - rampart) << QPointF(xs, yTop - rampart * 1.3)
            << QPointF(xs - bw * 0.8, yTop - rec - rampart);
        p.setBrush(m_lightFromLeft ? lightFace : darkFace);
        p.drawPolygon(faceL);
        p.setBrush(m_lightFromLeft ? darkFace : lightFace);
        p.drawPolygon(faceR);
        p.setBrush(surface(m_grass, m_castleHaze, 0.9));
        p.drawPolygon(top);
        p.setPen(QPen(surface(m_stone, m_castleHaze, 1.15), std::max(1.0, u * 0.22)));
        p.drawPolyline(QPolygonF{QPointF(xs - bw, yTop - rec), QPointF(xs, yTop), QPointF(xs + bw, yTop - rec)});
        p.setPen(Qt::NoPen);
        Tower sentry;
        sentry.x = xs;
        sentry.width = u * 0.8;
        sentry.top = yTop - u * 1.1;
        sentry.base = yTop + u * 0.3;
        sentry.roof = Roof::Dome;
        sentry.haze = m_castleHaze;
        sentry.windows = 0;
        drawTower(p, sentry);
        if (static_cast<std::size_t>(i) == gateBay) {
            const double gx = xs + span / 2;
            m_gateX = gx;
            drawGate(p, gx, foot - rec, u * 1.4, wallH * 0.6, m_castleHaze + 0.03);
        }
    }
    if (!m_moat && m_setting != Setting::Cliff) {
        // a ditch shadow grounds the ramparts
        QPolygonF ditch;
        for (int i = 0; i < bastions; ++i) {
            const double xs = left + span * (i + 0.5);
            ditch << QPointF(xs - bw - u * 0.35, foot - rec) << QPointF(xs, foot)
                  << QPointF(xs + bw + u * 0.35, foot - rec);
        }
        for (int i = static_cast<int>(ditch.size()) - 1; i >= 0; --i)
            ditch << ditch[i] + QPointF(0, u * 0.7);
        p.setBrush(QColor(0, 16, 0, 70));
        p.drawPolygon(ditch);
    }
}

void ScenePainter::paintWater(QPainter &p, const QImage &mirror)
{
    QPainterPath water;
    double bottom = m_h;
    if (m_moat) {
        const double extra = m_build == Build::Fortress ? m_u * 2.0 : 0.0;
        const double xl = m_cx - m_halfW * 1.08 - m_u * 2 - extra;
        const double xr = m_cx + m_halfW * 1.08 + m_u * 2 + extra;
        water.addRoundedRect(QRectF(xl, m_waterY, xr - xl, m_moatBottom - m_waterY), m_u, m_u);
        water.addRect(QRectF(xl, m_waterY, xr - xl, m_u * 1.2));
        water.setFillRule(Qt::WindingFill);
        bottom = m_moatBottom;
    } else {
        water.addRect(QRectF(0, m_waterY, m_w, m_h - m_waterY));
    }
    const double depth = bottom - m_waterY;
    constexpr double tau = 6.283185307179586;
    const double phase = m_rng.range(0, tau);
    const double wobble = m_u * m_rng.range(0.15, 0.4) * (m_moat ? 0.4 : 1.0);
    p.save();
    p.setClipPath(water);
    for (int y = 0; y < mirror.height(); y += 2) {
        const double t = y / std::max(1.0, depth);
        const double dx = wobble * (0.3 + t) * std::sin(phase + y * 0.45);
        p.drawImage(QPointF(dx, m_waterY + y), mirror, QRectF(0, y, m_w, 2));
    }
    const QColor deep = lit(mix(m_horizon, QColor(30, 60, 76), 0.55));
    QLinearGradient g(0, m_waterY, 0, bottom);
    g.setColorAt(0, withAlpha(deep, 90));
    g.setColorAt(1, withAlpha(scaled(deep, 0.8), 170));
    p.fillPath(water, g);
    // ripples catch the sky
    const QColor glint = withAlpha(mix(m_horizon, QColor(255, 255, 255), 0.4), 110);
    const int ripples = static_cast<int>(depth * m_w / 700);
    for (int i = 0; i < ripples; ++i) {
        const double ry = m_waterY + depth * std::pow(m_rng.unit(), 0.7);
        const double rx = m_rng.range(0, m_w);
        const double len = m_u * m_rng.range(0.8, 3.0) * (0.5 + (ry - m_waterY) / depth);
        p.fillRect(QRectF(rx, ry, len, std::max(0.7, m_h / 400.0)), glint);
    }
    p.fillRect(QRectF(0, m_waterY, m_w, std::max(1.0, m_h / 300.0)), withAlpha(glint, 90));
    p.restore();
}

void ScenePainter::paintForeground(QPainter &p)
{
    const QColor near = scaled(m_grass, 0.72);
    const bool lakeToBottom = m_lake;
    double groundY = m_h;
    if (lakeToBottom) {
        if (m_rng.chance(0.6)) {
            const bool left = m_rng.chance(0.5);
            const double reach = m_w * m_rng.range(0.18, 0.34);
            const double rise = (m_h - m_waterY) * m_rng.range(0.3, 0.6);
            QPainterPath shore;
            const double edge = left ? 0 : m_w;
            const double dir = left ? 1 : -1;
            shore.moveTo(edge, m_h);
            shore.lineTo(edge, m_h - rise);
            shore.cubicTo(edge + dir * reach * 0.5, m_h - rise, edge + dir * reach * 0.8, m_h - rise * 0.3,
                          edge + dir * reach, m_h);
            shore.closeSubpath();
            p.fillPath(shore, lit(near));
            p.setPen(QPen(lit(scaled(m_foliage, 0.8)), std::max(1.0, m_h / 300.0)));
            const int reeds = m_rng.intRange(8, 18);
            for (int i = 0; i < reeds; ++i) {
                const double rx = edge + dir * reach * m_rng.range(0.3, 1.0);
                const double rh = m_h * m_rng.range(0.04, 0.09);
                const double lean = rh * m_rng.range(-0.2, 0.2);
                p.drawLine(QPointF(rx, m_h - rise * 0.2), QPointF(rx + lean, m_h - rise * 0.2 - rh));
            }
            p.setPen(Qt::NoPen);
            if (m_rng.chance(0.6))
                paintTree(p, edge + dir * reach * 0.25, m_h - rise * 0.5, m_h * m_rng.range(0.25, 0.38), 0);
        }
    } else {
        groundY = m_h * m_rng.range(0.9, 0.96);
        const double bulge = m_h * m_rng.range(-0.03, 0.03);
        QPainterPath ground;
        ground.moveTo(0, m_h);
        ground.lineTo(0, groundY);
        ground.quadTo(m_w / 2, groundY + bulge * 2, m_w, groundY - bulge);
        ground.lineTo(m_w, m_h);
        ground.closeSubpath();
        p.fillPath(ground, lit(near));
    }
    // framing trees must never hide the castle
    if (m_rng.chance(0.55)) {
        const bool left = m_cx > m_w / 2;
        const int n = m_rng.intRange(1, 3);
        for (int i = 0; i < n; ++i) {
            const double size = m_h * m_rng.range(0.28, 0.45);
            const double offset = size * m_rng.range(-0.1, 0.45);
            const double x = left ? offset : m_w - offset;
            const double clearance =
                left ? (m_cx - m_halfW * 1.3) - (x + size * 0.4) : (x - size * 0.4) - (m_cx + m_halfW * 1.3);
            if (clearance < 0 || (lakeToBottom && m_setting == Setting::Lakeside))
                continue;
            paintTree(p, x, std::min(m_h + size * 0.05, groundY + size * 0.1), size, 0);
        }
    }
}

void ScenePainter::paintVignette(QPainter &p)
{
    const QPointF centre(m_w / 2, m_h / 2);
    QRadialGradient g(centre, std::hypot(m_w, m_h) * 0.6);
    g.setColorAt(0.6, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, 70));
    p.fillRect(QRectF(0, 0, m_w, m_h), g);
}

QImage ScenePainter::paint()
{
    chooseMood();
    chooseLand();
    chooseCastle();

    {
        QPainter p(&m_image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        paintSky(p);
        if (m_daylight == Daylight::Night) {
            paintStars(p);
            paintMoon(p);
        } else if (m_daylight != Daylight::Overcast) {
            paintSun(p);
        }
        paintClouds(p);
        if (m_mountains) {
            const bool snow = m_season == Season::Winter || m_rng.chance(0.6);
            const double height = m_h * m_rng.range(0.18, 0.32);
            const double roughness = m_rng.range(0.5, 0.6);
            paintMountains(p, m_horizonY, height, 0.55, roughness, snow);
            if (m_rng.chance(0.6)) {
                const double nearHeight = m_h * m_rng.range(0.08, 0.16);
                const bool nearSnow = snow && m_rng.chance(0.4);
                paintMountains(p, m_horizonY + m_h * 0.02, nearHeight, 0.35, 0.55, nearSnow);
            }
        } else {
            paintHills(p, m_horizonY - m_h * 0.05, m_h * m_rng.range(0.03, 0.07), 0.5, mix(m_grass, m_mountain, 0.4));
        }
        const double midY = m_horizonY + m_h * m_rng.range(0.0, 0.03);
        m_midProfile = paintHills(p, midY, m_h * m_rng.range(0.02, 0.05), 0.28, m_grass);
        paintTreeRow(p, m_midProfile, m_rng.intRange(8, 30), m_h * 0.035, 0.28);
        paintSetting(p);
        switch (m_build) {
        case Build::Castle:
            paintCastle(p);
            break;
        case Build::Chateau:
            paintChateau(p);
            break;
        case Build::Fortress:
            paintFortress(p);
            break;
        }
        if (m_setting == Setting::Hill || m_setting == Setting::Cliff)
            paintBushes(p, m_cx - m_halfW * 1.15, m_cx + m_halfW * 1.15, m_base + m_u * 0.5, m_u * 1.1, m_castleHaze);
    }

    QImage mirror;
    if (m_lake || m_moat) {
        const int axis = static_cast<int>(std::lround(m_waterY));
        const int depth = std::min(axis, m_image.height() - axis);
        if (depth > 0)
            mirror = m_image.copy(0, axis - depth, m_image.width(), depth).mirrored(false, true);
    }

    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (!mirror.isNull())
        paintWater(p, mirror);
    paintForeground(p);
    paintVignette(p);
    p.end();
    return m_image;
}

} // namespace

QImage paintCastleScene(QByteArrayView seedName, QSize size)
{
    if (size.isEmpty())
        return {};
    return ScenePainter(seedName, size).paint();
}
