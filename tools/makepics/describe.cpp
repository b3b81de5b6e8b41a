// Choosing a scene: every draw from the name's stream happens here and in plan.cpp, in a fixed order.
#include "plan.h"
#include "rng.h"
#include "scene.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Demo {

namespace {

constexpr double tau = 6.283185307179586;

QColor vary(Rng &rng, const QColor &c, int amount)
{
    const int r = std::clamp(c.red() + rng.intRange(-amount, amount), 0, 255);
    const int g = std::clamp(c.green() + rng.intRange(-amount, amount), 0, 255);
    const int b = std::clamp(c.blue() + rng.intRange(-amount, amount), 0, 255);
    return QColor(r, g, b);
}

void chooseLight(Rng &rng, QSizeF size, Sky &sky)
{
    const double r = rng.unit();
    sky.daylight = r < 0.34   ? Daylight::Day
                   : r < 0.52 ? Daylight::Golden
                   : r < 0.68 ? Daylight::Dusk
                   : r < 0.84 ? Daylight::Overcast
                              : Daylight::Night;
    sky.lightFromLeft = rng.chance(0.5);
    const double sunX = rng.range(0.08, 0.4);
    sky.light.setX(size.width() * (sky.lightFromLeft ? sunX : 1.0 - sunX));
    const double h = size.height();
    switch (sky.daylight) {
    case Daylight::Day:
        sky.top = vary(rng, QColor(52, 112, 196), 14);
        sky.middle = vary(rng, QColor(110, 160, 220), 10);
        sky.horizon = vary(rng, QColor(196, 220, 238), 8);
        sky.tint = sky.horizon;
        sky.tintAmount = 0.04;
        sky.brightness = 1.0;
        sky.contrast = 0.7;
        sky.light.setY(h * rng.range(0.07, 0.2));
        break;
    case Daylight::Golden:
        sky.top = vary(rng, QColor(72, 118, 186), 12);
        sky.middle = vary(rng, QColor(168, 178, 196), 10);
        sky.horizon = vary(rng, QColor(246, 208, 152), 8);
        sky.tint = QColor(255, 178, 100);
        sky.tintAmount = 0.17;
        sky.brightness = 0.97;
        sky.contrast = 0.62;
        sky.light.setY(h * rng.range(0.22, 0.36));
        break;
    case Daylight::Dusk:
        sky.top = vary(rng, QColor(34, 40, 96), 10);
        sky.middle = vary(rng, QColor(160, 84, 118), 14);
        sky.horizon = vary(rng, QColor(250, 152, 78), 8);
        sky.tint = QColor(112, 62, 98);
        sky.tintAmount = 0.3;
        sky.brightness = 0.6;
        sky.contrast = 0.72;
        sky.light.setY(h * rng.range(0.42, 0.52));
        break;
    case Daylight::Overcast:
        sky.top = vary(rng, QColor(118, 126, 138), 8);
        sky.middle = vary(rng, QColor(164, 170, 178), 6);
        sky.horizon = vary(rng, QColor(204, 207, 210), 5);
        sky.tint = QColor(158, 164, 170);
        sky.tintAmount = 0.26;
        sky.brightness = 0.86;
        sky.contrast = 0.85;
        sky.light.setY(h * 0.15);
        break;
    case Daylight::Night:
        sky.top = vary(rng, QColor(6, 9, 28), 4);
        sky.middle = vary(rng, QColor(16, 26, 62), 6);
        sky.horizon = vary(rng, QColor(38, 52, 92), 8);
        sky.tint = QColor(16, 26, 66);
        sky.tintAmount = 0.46;
        sky.brightness = 0.44;
        sky.contrast = 0.7;
        sky.light.setY(h * rng.range(0.08, 0.26));
        break;
    }
}

// Also chooses the kind of building, since the setting depends on it, and where it stands.
// Returns whether mountains close the view.
bool chooseLand(Rng &rng, QSizeF size, Daylight daylight, Land &land, Building &building)
{
    const double h = size.height();
    const double s = rng.unit();
    land.season = s < 0.4    ? Season::Summer
                  : s < 0.62 ? Season::Lush
                  : s < 0.8  ? Season::Autumn
                  : s < 0.92 ? Season::Dry
                             : Season::Winter;
    const double f = rng.unit();
    land.flora = f < 0.4 ? Flora::Mixed : f < 0.62 ? Flora::Broadleaf : f < 0.82 ? Flora::Conifers : Flora::Southern;
    switch (land.season) {
    case Season::Summer:
        land.grass = QColor(104, 146, 66);
        land.foliage = QColor(62, 112, 50);
        land.foliageDark = QColor(36, 76, 44);
        break;
    case Season::Lush:
        land.grass = QColor(82, 152, 62);
        land.foliage = QColor(52, 118, 48);
        land.foliageDark = QColor(30, 80, 40);
        break;
    case Season::Autumn:
        land.grass = QColor(128, 136, 68);
        land.foliage = QColor(190, 118, 46);
        land.foliageDark = QColor(52, 76, 44);
        break;
    case Season::Dry:
        land.grass = QColor(172, 162, 96);
        land.foliage = QColor(96, 114, 58);
        land.foliageDark = QColor(58, 80, 46);
        land.flora = land.flora == Flora::Conifers ? Flora::Southern : land.flora;
        break;
    case Season::Winter:
        land.grass = QColor(232, 236, 242);
        land.foliage = QColor(46, 74, 58);
        land.foliageDark = QColor(30, 52, 44);
        land.flora = Flora::Conifers;
        break;
    }
    land.grass = vary(rng, land.grass, 8);
    land.foliage = vary(rng, land.foliage, 8);
    land.rock = vary(rng, rng.pick(std::array{QColor(138, 128, 112), QColor(150, 146, 138), QColor(160, 136, 108)}), 8);
    land.mountain = vary(rng, QColor(104, 112, 132), 10);

    const double b = rng.unit();
    building.kind = b < 0.56 ? Build::Castle : b < 0.8 ? Build::Chateau : Build::Fortress;
    const double t = rng.unit();
    switch (building.kind) {
    case Build::Castle:
        land.setting = t < 0.34  ? Setting::Hill
                       : t < 0.6 ? Setting::Cliff
                       : t < 0.8 ? Setting::Flat
                                 : Setting::Lakeside;
        break;
    case Build::Chateau:
        land.setting = t < 0.2 ? Setting::Hill : t < 0.7 ? Setting::Flat : Setting::Lakeside;
        break;
    case Build::Fortress:
        land.setting = t < 0.42 ? Setting::Hill : t < 0.9 ? Setting::Flat : Setting::Cliff;
        break;
    }
    const bool mountains = rng.chance(land.season == Season::Winter ? 0.85 : 0.5);

    switch (land.setting) {
    case Setting::Hill:
        building.base = h * rng.range(0.46, 0.56);
        land.horizonY = h * rng.range(0.56, 0.66);
        land.lake = rng.chance(0.3);
        building.haze = 0.1;
        break;
    case Setting::Cliff:
        building.base = h * rng.range(0.4, 0.5);
        land.horizonY = h * rng.range(0.56, 0.66);
        land.lake = rng.chance(0.35);
        building.haze = 0.1;
        break;
    case Setting::Flat:
        building.base = h * rng.range(0.62, 0.7);
        land.horizonY = building.base - h * rng.range(0.03, 0.08);
        land.moat = rng.chance(building.kind == Build::Chateau ? 0.4 : 0.6);
        building.haze = 0.05;
        break;
    case Setting::Lakeside:
        building.base = h * rng.range(0.56, 0.64);
        land.horizonY = building.base - h * rng.range(0.02, 0.06);
        land.lake = true;
        building.haze = 0.07;
        break;
    }
    if (daylight == Daylight::Night)
        building.haze *= 0.4;
    if (land.lake)
        land.waterY = land.setting == Setting::Lakeside ? building.base + h * 0.012 : h * rng.range(0.8, 0.87);
    if (land.moat) {
        land.waterY = building.base;
        land.moatBottom = building.base + h * rng.range(0.06, 0.1);
    }
    return mountains;
}

TowerStyle chooseBuilding(Rng &rng, QSizeF size, Building &building)
{
    const double w = size.width();
    const double h = size.height();
    building.centre = w * rng.range(0.36, 0.64);
    double half = 0.25;
    switch (building.kind) {
    case Build::Castle:
        half = rng.range(0.2, 0.3);
        break;
    case Build::Chateau:
        half = rng.range(0.22, 0.32);
        break;
    case Build::Fortress:
        half = rng.range(0.28, 0.36);
        break;
    }
    // tall enough for the highest roof to stay below the top of the picture
    const double tallest = building.kind == Build::Fortress ? 7.5 : 12.5;
    building.unit = std::min(w * half / 10.0, (building.base - h * 0.06) / tallest);
    building.halfWidth = building.unit * 10.0;

    const double st = rng.unit();
    if (building.kind == Build::Chateau) {
        building.stone = st < 0.55 ? QColor(232, 226, 212) : st < 0.85 ? QColor(214, 198, 168) : QColor(200, 188, 170);
        building.roof = rng.chance(0.8) ? QColor(72, 84, 104) : QColor(164, 82, 60);
    } else {
        building.stone = st < 0.3    ? QColor(206, 190, 158)
                         : st < 0.58 ? QColor(158, 154, 146)
                         : st < 0.74 ? QColor(204, 164, 106)
                         : st < 0.86 ? QColor(226, 222, 210)
                                     : QColor(184, 134, 108);
        const double rf = rng.unit();
        building.roof = rf < 0.4    ? QColor(70, 84, 108)
                        : rf < 0.72 ? QColor(168, 76, 54)
                        : rf < 0.9  ? QColor(102, 102, 108)
                                    : QColor(92, 70, 54);
    }
    building.stone = vary(rng, building.stone, 6);
    building.roof = vary(rng, building.roof, 8);
    building.flag = rng.pick(std::array{QColor(200, 30, 36), QColor(30, 70, 170), QColor(230, 190, 40),
                                        QColor(240, 240, 236), QColor(30, 120, 60)});
    building.flagLower =
        rng.pick(std::array{QColor(200, 30, 36), QColor(30, 70, 170), QColor(230, 190, 40), QColor(240, 240, 236)});
    building.flagSplit = building.flag != building.flagLower && rng.chance(0.6);
    building.wind = rng.chance(0.5) ? 1.0 : -1.0;
    TowerStyle style;
    style.roundBias = rng.pick(std::array{0.0, 0.15, 0.5, 0.85, 1.0});
    style.coneRatio = rng.range(1.1, 2.0);
    const double rm = rng.unit();
    style.roofs = rm < 0.45  ? TowerStyle::Roofs::Cones
                  : rm < 0.8 ? TowerStyle::Roofs::Crenels
                             : TowerStyle::Roofs::Mixed;
    return style;
}

void chooseMoonAndClouds(Rng &rng, QSizeF size, double horizonY, Sky &sky)
{
    const double w = size.width();
    const double h = size.height();
    if (sky.daylight == Daylight::Night) {
        sky.moonRadius = h * rng.range(0.028, 0.042);
        if (rng.chance(0.55)) {
            const double bite = rng.range(0.45, 0.8);
            sky.moonBite = sky.lightFromLeft ? bite : -bite;
        }
    }
    int count = 0;
    bool streaks = false;
    switch (sky.daylight) {
    case Daylight::Day:
        count = rng.intRange(1, 5);
        streaks = rng.chance(0.25);
        break;
    case Daylight::Golden:
        count = rng.intRange(1, 4);
        streaks = rng.chance(0.5);
        break;
    case Daylight::Dusk:
        count = rng.intRange(2, 6);
        streaks = true;
        break;
    case Daylight::Overcast:
        count = rng.intRange(9, 14);
        break;
    case Daylight::Night:
        count = rng.intRange(0, 3);
        streaks = true;
        break;
    }
    for (int i = 0; i < count; ++i) {
        Cloud cloud;
        cloud.streak = streaks;
        const double x = w * rng.range(-0.05, 1.05);
        const double y = horizonY * rng.range(0.1, sky.daylight == Daylight::Overcast ? 0.8 : 0.6);
        cloud.centre = QPointF(x, y);
        const double scale = 0.6 + 0.7 * (y / horizonY);
        if (streaks) {
            cloud.width = w * rng.range(0.2, 0.45);
            cloud.height = h * 0.035 * scale;
        } else {
            cloud.width = w * rng.range(0.12, 0.26) * scale;
            cloud.height = cloud.width * rng.range(0.35, 0.55);
        }
        sky.clouds.push_back(cloud);
    }
}

Waves chooseWaves(Rng &rng, double width, double baseY, double amplitude)
{
    Waves waves;
    waves.baseY = baseY;
    waves.amplitude = amplitude;
    for (std::size_t k = 0; k < waves.frequency.size(); ++k) {
        waves.frequency[k] = rng.range(0.6, 1.6) * static_cast<double>(k + 1) * tau / width;
        waves.phase[k] = rng.range(0, tau);
    }
    return waves;
}

void chooseDistance(Rng &rng, QSizeF size, bool mountains, Land &land)
{
    const double h = size.height();
    if (mountains) {
        Range far;
        far.baseY = land.horizonY;
        far.snow = land.season == Season::Winter || rng.chance(0.6);
        far.height = h * rng.range(0.18, 0.32);
        far.roughness = rng.range(0.5, 0.6);
        far.haze = 0.55;
        if (far.snow)
            far.snowLine = far.baseY - far.height * rng.range(0.55, 0.75);
        land.mountains.push_back(far);
        if (rng.chance(0.6)) {
            Range near;
            near.baseY = land.horizonY + h * 0.02;
            near.height = h * rng.range(0.08, 0.16);
            near.snow = far.snow && rng.chance(0.4);
            near.roughness = 0.55;
            near.haze = 0.35;
            if (near.snow)
                near.snowLine = near.baseY - near.height * rng.range(0.55, 0.75);
            land.mountains.push_back(near);
        }
    } else {
        const double amplitude = h * rng.range(0.03, 0.07);
        land.farHills = chooseWaves(rng, size.width(), land.horizonY - h * 0.05, amplitude);
    }
    const double midY = land.horizonY + h * rng.range(0.0, 0.03);
    const double amplitude = h * rng.range(0.02, 0.05);
    land.midHills = chooseWaves(rng, size.width(), midY, amplitude);
    land.midTrees = rng.intRange(8, 30);
}

void chooseSkirt(Rng &rng, QSizeF size, const Land &land, Ground &ground)
{
    const double h = size.height();
    double y = std::min(ground.foot + h * rng.range(0.0, 0.06), h * 0.9);
    if (land.lake)
        y = std::min(y, land.waterY - h * 0.015);
    ground.skirt = chooseWaves(rng, size.width(), y, h * 0.02);
    ground.skirtTrees = rng.intRange(6, 16);
}

void chooseGround(Rng &rng, QSizeF size, const Building &building, double level, Land &land)
{
    const double h = size.height();
    const double u = building.unit;
    Ground &ground = land.ground;
    // bastions reach beyond the nominal width
    const double extra = building.kind == Build::Fortress ? u * 2.0 : 0.0;
    ground.left = building.centre - building.halfWidth * 1.08 - extra;
    ground.right = building.centre + building.halfWidth * 1.08 + extra;
    ground.top = level;
    switch (land.setting) {
    case Setting::Hill:
        ground.foot = std::min(h * 0.86, building.base + h * rng.range(0.18, 0.3));
        ground.spreadLeft = building.halfWidth * rng.range(0.8, 2.0);
        ground.spreadRight = building.halfWidth * rng.range(0.8, 2.0);
        chooseSkirt(rng, size, land, ground);
        break;
    case Setting::Cliff: {
        ground.foot = h * rng.range(0.74, 0.84);
        constexpr int steps = 7;
        for (const double dir : {1.0, -1.0}) {
            QPolygonF &side = dir > 0 ? ground.cliffRight : ground.cliffLeft;
            double x = dir > 0 ? ground.right : ground.left;
            for (int i = 1; i <= steps; ++i) {
                x += dir * u * rng.range(-0.2, 1.5);
                const double y = ground.top + (ground.foot - ground.top) * (i - rng.range(0.0, 0.5)) / steps;
                side << QPointF(x, y);
            }
        }
        chooseSkirt(rng, size, land, ground);
        break;
    }
    case Setting::Flat:
        if (!land.moat && rng.chance(0.6)) {
            const double gx = building.centre + building.halfWidth * rng.range(-0.2, 0.2);
            const double fx = gx + size.width() * rng.range(-0.2, 0.2);
            ground.track << QPointF(gx - u * 0.6, building.base) << QPointF(gx + u * 0.6, building.base)
                         << QPointF(fx + u * 4, h) << QPointF(fx - u * 4, h);
        }
        break;
    case Setting::Lakeside:
        break;
    }
}

void chooseForeground(Rng &rng, QSizeF size, const Land &land, const Building &building, Foreground &foreground)
{
    const double w = size.width();
    const double h = size.height();
    foreground.groundY = h;
    if (land.lake) {
        if (rng.chance(0.6)) {
            Shore shore;
            shore.left = rng.chance(0.5);
            shore.reach = w * rng.range(0.18, 0.34);
            shore.rise = (h - land.waterY) * rng.range(0.3, 0.6);
            if (rng.chance(0.6)) {
                const double edge = shore.left ? 0 : w;
                const double dir = shore.left ? 1 : -1;
                const double treeSize = h * rng.range(0.25, 0.38);
                shore.tree = Tree{edge + dir * shore.reach * 0.25, h - shore.rise * 0.5, treeSize};
            }
            foreground.shore = shore;
        }
    } else {
        foreground.groundY = h * rng.range(0.9, 0.96);
        foreground.bulge = h * rng.range(-0.03, 0.03);
    }
    // beside a lakeside building the water reaches the bottom: a framing tree would stand in it
    if (land.setting == Setting::Lakeside)
        return;
    if (!rng.chance(0.55))
        return;
    const bool left = building.centre > w / 2;
    const int n = rng.intRange(1, 3);
    for (int i = 0; i < n; ++i) {
        const double size = h * rng.range(0.28, 0.45);
        const double offset = size * rng.range(-0.1, 0.45);
        const double x = left ? offset : w - offset;
        // framing trees must never hide the building
        const double clearance = left ? (building.centre - building.halfWidth * 1.3) - (x + size * 0.4)
                                      : (x - size * 0.4) - (building.centre + building.halfWidth * 1.3);
        if (clearance < 0)
            continue;
        foreground.trees.push_back(Tree{x, std::min(h + size * 0.05, foreground.groundY + size * 0.1), size});
    }
}

} // namespace

Scene describeScene(QByteArrayView name, QSize size)
{
    Scene scene;
    scene.size = size;
    scene.seed = Rng::hash(name);
    Rng rng(scene.seed);
    const QSizeF area(size);
    chooseLight(rng, area, scene.sky);
    const bool mountains = chooseLand(rng, area, scene.sky.daylight, scene.land, scene.building);
    const TowerStyle style = chooseBuilding(rng, area, scene.building);
    chooseMoonAndClouds(rng, area, scene.land.horizonY, scene.sky);
    chooseDistance(rng, area, mountains, scene.land);
    const double level = planBuilding(rng, area, style, scene.land, scene.building);
    chooseGround(rng, area, scene.building, level, scene.land);
    chooseForeground(rng, area, scene.land, scene.building, scene.foreground);
    return scene;
}

} // namespace Demo
