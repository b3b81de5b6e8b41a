#include "plan.h"
#include "rng.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace Demo {

namespace {

Roof towerRoof(Rng &rng, TowerStyle::Roofs roofs)
{
    switch (roofs) {
    case TowerStyle::Roofs::Cones:
        return Roof::Cone;
    case TowerStyle::Roofs::Crenels:
        return Roof::Crenels;
    case TowerStyle::Roofs::Mixed:
        break;
    }
    return rng.chance(0.5) ? Roof::Cone : Roof::Crenels;
}

// A keep among curtain walls with corner towers and a gate, perhaps a hall and a back wall.
void planCastle(Rng &rng, QSizeF size, const TowerStyle &style, const Land &land, Building &b)
{
    std::vector<Part> &parts = b.parts;
    const double u = b.unit;
    const double base = b.base;
    const double x0 = b.centre - b.halfWidth;
    const double x1 = b.centre + b.halfWidth;
    const double wallH = u * rng.range(2.6, 4.0);
    const double backBase = base - u * rng.range(0.8, 1.6);
    const double backHaze = b.haze + 0.07;
    const double sky = size.height() * 0.05; // kept free above the highest roof

    if (rng.chance(0.7)) {
        const double inset = u * rng.range(0.5, 3.0);
        parts.push_back(Wall{.left = x0 + inset,
                             .right = x1 - inset,
                             .top = backBase - wallH * 0.9,
                             .base = base,
                             .haze = backHaze,
                             .windows = false});
        for (const double x : {x0 + inset, x1 - inset}) {
            if (rng.chance(0.35))
                continue;
            Tower t{.x = x, .base = base, .haze = backHaze, .coneRatio = style.coneRatio};
            t.width = u * rng.range(1.6, 2.4);
            t.top = backBase - wallH * rng.range(1.3, 1.7);
            t.round = rng.chance(style.roundBias);
            t.roof = towerRoof(rng, style.roofs);
            parts.push_back(t);
        }
    }

    Tower keep{.base = base, .haze = b.haze + 0.03, .windows = 3};
    keep.x = b.centre + b.halfWidth * rng.range(-0.45, 0.45);
    keep.width = u * rng.range(3.4, 5.6);
    keep.round = rng.chance(style.roundBias * 0.5);
    const double kr = rng.unit();
    keep.roof = kr < 0.4    ? Roof::Crenels
                : kr < 0.75 ? (keep.round ? Roof::Cone : Roof::Pyramid)
                            : towerRoof(rng, style.roofs);
    keep.coneRatio = keep.round ? style.coneRatio * 0.8 : rng.range(0.6, 1.1);
    const double roofRoom = keep.roof == Roof::Crenels ? u * 1.4 : keep.width * keep.coneRatio;
    keep.top = std::max(base - wallH * rng.range(1.9, 2.8), sky + roofRoom + u * 2.0);
    keep.flag = rng.chance(0.75);

    std::optional<Hall> hall;
    if (rng.chance(0.6)) {
        // on the keep's inner side
        const double side = keep.x < b.centre ? 1.0 : -1.0;
        const double near = keep.x + side * (keep.width / 2 + u * 0.5);
        const double far = near + side * u * rng.range(4.0, 7.0);
        Hall h{.left = std::min(near, far), .right = std::max(near, far), .base = base, .haze = backHaze};
        h.top = backBase - wallH * rng.range(0.9, 1.3);
        h.roofHeight = u * rng.range(1.4, 2.4);
        hall = h;
    }
    const bool hallInFront = hall && rng.chance(0.5);
    if (hall && !hallInFront)
        parts.push_back(*hall);
    parts.push_back(keep);
    if (hallInFront)
        parts.push_back(*hall);
    // turrets on the corners of a square keep's parapet
    if (keep.roof == Roof::Crenels && !keep.round && rng.chance(0.6)) {
        for (const double side : {-1.0, 1.0}) {
            parts.push_back(Tower{.x = keep.x + side * keep.width / 2,
                                  .width = u * 1.1,
                                  .top = keep.top - u * 1.3,
                                  .base = keep.top + u * 1.2,
                                  .roof = Roof::Cone,
                                  .haze = keep.haze,
                                  .windows = 0,
                                  .coneRatio = 1.6});
        }
    }

    const double wallTop = base - wallH;
    const double wallFoot = land.moat ? base + 1 : base + u * 0.4;
    parts.push_back(Wall{.left = x0, .right = x1, .top = wallTop, .base = wallFoot, .haze = b.haze, .windows = true});

    const int middle = rng.intRange(0, 2);
    std::vector<double> xs;
    xs.push_back(x0);
    for (int i = 1; i <= middle; ++i)
        xs.push_back(x0 + (x1 - x0) * i / (middle + 1));
    xs.push_back(x1);
    const auto gap = static_cast<std::size_t>(rng.intRange(0, static_cast<int>(xs.size()) - 2));
    b.gateX = (xs[gap] + xs[gap + 1]) / 2;
    const double gateW = u * rng.range(1.4, 2.0);
    const bool gatehouse = rng.chance(0.35);
    const double cornerW = u * rng.range(2.2, 3.2);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        Tower t{.x = xs[i], .base = wallFoot, .haze = b.haze, .windows = 2, .coneRatio = style.coneRatio};
        const bool corner = i == 0 || i + 1 == xs.size();
        t.width = corner ? cornerW : cornerW * rng.range(0.7, 0.9);
        const double rise = wallH * rng.range(1.35, 1.8);
        t.top = std::max(base - rise, sky + t.width * style.coneRatio);
        t.round = rng.chance(style.roundBias);
        t.roof = towerRoof(rng, style.roofs);
        t.flag = corner && rng.chance(0.3);
        parts.push_back(t);
    }
    if (gatehouse) {
        for (const double side : {-1.0, 1.0}) {
            Tower t{.x = b.gateX + side * (gateW / 2 + u * 0.8),
                    .width = u * 1.6,
                    .top = wallTop - u * 1.2,
                    .base = wallFoot,
                    .roof = style.roofs == TowerStyle::Roofs::Cones ? Roof::Cone : Roof::Crenels,
                    .haze = b.haze,
                    .windows = 1,
                    .coneRatio = style.coneRatio};
            t.round = rng.chance(style.roundBias);
            parts.push_back(t);
        }
    }
    Gate gate{.x = b.gateX, .base = wallFoot - (land.moat ? 0 : u * 0.4), .width = gateW, .height = wallH * 0.55};
    gate.haze = b.haze;
    gate.doors = rng.chance(0.5);
    parts.push_back(gate);
}

// A main body of two or three floors, perhaps wings, with round towers under cones and a lantern or a pavilion.
void planChateau(Rng &rng, const Land &land, Building &b)
{
    std::vector<Part> &parts = b.parts;
    const double u = b.unit;
    const double base = b.base;
    const double cx = b.centre;
    const int floors = rng.intRange(2, 3);
    const double floorH = u * rng.range(1.3, 1.7);
    const double bodyHalf = b.halfWidth * rng.range(0.42, 0.62);
    const double bodyTop = base - floors * floorH;
    const double roofH = u * rng.range(2.0, 3.2);
    const double foot = land.moat ? base + 1 : base + u * 0.3;
    const double towerW = u * rng.range(2.4, 3.4);
    const double cone = rng.range(1.5, 2.3);

    if (rng.chance(0.6)) {
        const double wingTop = base - (floors - 1) * floorH - floorH * 0.3;
        const Hall wing{.top = wingTop,
                        .base = foot,
                        .roofHeight = roofH * 0.75,
                        .haze = b.haze + 0.02,
                        .floors = floors - 1,
                        .grand = true};
        Hall left = wing;
        left.left = cx - b.halfWidth;
        left.right = cx - bodyHalf;
        Hall right = wing;
        right.left = cx + bodyHalf;
        right.right = cx + b.halfWidth;
        parts.push_back(left);
        parts.push_back(right);
        if (rng.chance(0.6)) {
            for (const double x : {cx - b.halfWidth, cx + b.halfWidth}) {
                parts.push_back(Tower{.x = x,
                                      .width = towerW * 0.85,
                                      .top = wingTop - u * 0.4,
                                      .base = foot,
                                      .roof = Roof::Cone,
                                      .haze = b.haze,
                                      .windows = floors - 1,
                                      .coneRatio = cone});
            }
        }
    }
    b.gateX = cx;
    parts.push_back(Hall{.left = cx - bodyHalf,
                         .right = cx + bodyHalf,
                         .top = bodyTop,
                         .base = foot,
                         .roofHeight = roofH,
                         .haze = b.haze,
                         .floors = floors,
                         .grand = true});
    if (rng.chance(0.55)) {
        Tower lantern{.x = cx, .haze = b.haze, .windows = 1, .coneRatio = cone * 0.9};
        lantern.width = u * rng.range(1.6, 2.4);
        lantern.top = bodyTop - roofH - u * rng.range(1.0, 2.2);
        lantern.base = bodyTop - roofH * 0.6;
        lantern.roof = rng.chance(0.5) ? Roof::Dome : Roof::Cone;
        lantern.flag = rng.chance(0.5);
        parts.push_back(lantern);
    } else {
        const double pw = bodyHalf * rng.range(0.25, 0.4);
        parts.push_back(Hall{.left = cx - pw,
                             .right = cx + pw,
                             .top = bodyTop - floorH * 0.5,
                             .base = foot,
                             .roofHeight = roofH * 1.3,
                             .haze = b.haze,
                             .floors = floors,
                             .grand = true});
    }
    if (rng.chance(0.8)) {
        for (const double x : {cx - bodyHalf, cx + bodyHalf}) {
            Tower t{.x = x,
                    .width = towerW,
                    .base = foot,
                    .roof = Roof::Cone,
                    .haze = b.haze,
                    .windows = floors,
                    .coneRatio = cone};
            t.top = bodyTop - u * rng.range(0.0, 1.0);
            t.flag = rng.chance(0.35);
            parts.push_back(t);
        }
    }
    const double dw = u * 1.1;
    parts.push_back(Door{QRectF(cx - dw / 2, foot - floorH * 0.8, dw, floorH * 0.8), b.haze});
    if (land.moat)
        parts.push_back(Causeway{QRectF(cx - u * 1.2, base, u * 2.4, land.moatBottom - base + u * 0.3), b.haze});
}

// Barracks and perhaps a spire and a keep behind a rampart, fronted by arrow-headed bastions.
double planFortress(Rng &rng, const TowerStyle &style, const Land &land, Building &b)
{
    std::vector<Part> &parts = b.parts;
    const double u = b.unit;
    const double base = b.base;
    const double cx = b.centre;
    const double wallH = u * rng.range(2.3, 3.1);
    const double recess = u * rng.range(0.9, 1.4);
    const double bank = u * 0.8;
    const double salientTop = base - wallH;
    const double innerBase = salientTop - recess;

    const int halls = rng.intRange(2, 4);
    for (int i = 0; i < halls; ++i) {
        const double x = cx + b.halfWidth * (-0.85 + 1.4 * (i + rng.range(0.0, 0.6)) / halls);
        const double width = u * rng.range(3.0, 5.5);
        Hall hall{.left = x, .right = x + width, .base = innerBase + u, .haze = b.haze + 0.05};
        hall.top = innerBase - bank - u * rng.range(1.0, 2.4);
        hall.roofHeight = u * rng.range(1.0, 1.6);
        parts.push_back(hall);
    }
    if (rng.chance(0.65)) {
        Tower spire{.base = innerBase + u, .round = false, .roof = Roof::Pyramid, .haze = b.haze + 0.04};
        spire.x = cx + b.halfWidth * rng.range(-0.5, 0.5);
        spire.width = u * rng.range(1.3, 1.8);
        spire.top = innerBase - u * rng.range(3.0, 4.2);
        spire.coneRatio = 3.0;
        parts.push_back(spire);
    }
    if (rng.chance(0.5)) {
        Tower keep{.base = innerBase + u, .roof = Roof::Crenels, .haze = b.haze + 0.03, .windows = 2, .flag = true};
        keep.x = cx + b.halfWidth * rng.range(-0.4, 0.4);
        keep.width = u * rng.range(2.6, 3.6);
        keep.top = innerBase - u * rng.range(2.8, 4.0);
        keep.round = rng.chance(style.roundBias);
        parts.push_back(keep);
    } else {
        const double x = cx + b.halfWidth * rng.range(-0.3, 0.3);
        parts.push_back(Flag{QPointF(x, innerBase - bank), u * 1.8, b.haze});
    }

    const double left = cx - b.halfWidth - u;
    const double right = cx + b.halfWidth + u;
    const double foot = land.moat ? base + 1 : base + u * 0.3;
    const int bastions = rng.intRange(2, 3);
    const double span = (right - left) / bastions;
    const double reach = span * rng.range(0.3, 0.4);
    parts.push_back(Rampart{.left = left + span * 0.5 - reach,
                            .right = right - span * 0.5 + reach,
                            .top = innerBase,
                            .bottom = foot - recess + u * 0.2,
                            .bank = bank,
                            .haze = b.haze});
    const int gateBay = rng.intRange(0, bastions - 2);
    const bool doors = rng.chance(0.5);
    for (int i = 0; i < bastions; ++i) {
        const double x = left + span * (i + 0.5);
        parts.push_back(Bastion{
            .x = x, .reach = reach, .top = salientTop, .recess = recess, .bank = bank, .foot = foot, .haze = b.haze});
        parts.push_back(Tower{.x = x,
                              .width = u * 0.8,
                              .top = salientTop - u * 1.1,
                              .base = salientTop + u * 0.3,
                              .roof = Roof::Dome,
                              .haze = b.haze,
                              .windows = 0});
        if (i == gateBay) {
            b.gateX = x + span / 2;
            parts.push_back(Gate{.x = b.gateX,
                                 .base = foot - recess,
                                 .width = u * 1.4,
                                 .height = wallH * 0.6,
                                 .haze = b.haze + 0.03,
                                 .doors = doors});
        }
    }
    if (!land.moat && land.setting != Setting::Cliff) {
        QPolygonF ditch;
        for (int i = 0; i < bastions; ++i) {
            const double x = left + span * (i + 0.5);
            ditch << QPointF(x - reach - u * 0.35, foot - recess) << QPointF(x, foot)
                  << QPointF(x + reach + u * 0.35, foot - recess);
        }
        for (auto i = ditch.size() - 1; i >= 0; --i)
            ditch << ditch[i] + QPointF(0, u * 0.7);
        parts.push_back(Ditch{ditch});
    }
    // between the bastions the rampart stands further back, so its foot is seen higher
    return foot - recess;
}

} // namespace

double planBuilding(Rng &rng, QSizeF size, const TowerStyle &style, const Land &land, Building &building)
{
    switch (building.kind) {
    case Build::Castle:
        planCastle(rng, size, style, land, building);
        break;
    case Build::Chateau:
        planChateau(rng, land, building);
        break;
    case Build::Fortress:
        return planFortress(rng, style, land, building);
    }
    return building.base + building.unit * 0.2;
}

} // namespace Demo
