#!/usr/bin/env python3
"""Makes data/map.txt, the map's borders, from Natural Earth's 1:10m admin-0 countries.

Natural Earth is public domain; the npm package world-atlas@2.0.2 ships it as TopoJSON. To run again:

    npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
    python3 tools/mapdata.py package/countries-10m.json data/map.txt

The TopoJSON's arcs are quantised and delta-encoded: each arc is decoded and the transform applied. Every
country that has land in the box below is kept (France, the Benelux and their neighbours, as far as a wide
window shows); overseas France lies outside the box and is dropped. The arcs are simplified once each
(Douglas-Peucker in Lambert-93 metres, finer near Luxembourg, whose frame is the smallest), so that
neighbours still share their border exactly, then the rings are clipped to the box. Borders are the arcs
that two countries share. The output is deterministic: the same input makes the same file.

Format of the output (UTF-8 text, one record a line, '#' lines are comments):
    tourelix-map 1                 first line, the format and its version
    country CODE NAME              a country: ISO 3166 alpha-3 code, then its English name
    ring N                         a ring of that country, followed by N lines "longitude latitude"
    border N                       a border line between two countries, followed by N lines the same way
Coordinates are decimal degrees (WGS84/ETRS89), 4 decimals. A country's rings are filled even-odd
(holes are rings too); rings are closed implicitly; borders are open polylines.
"""

import json
import math
import sys

# Longitude west, east; latitude south, north: France and the Benelux with room around them.
BOX = (-16.0, 22.0, 35.0, 57.0)

# Tolerances in metres, from the finest to the coarsest; a point takes the first area that holds it.
TOLERANCES = [
    ((5.4, 6.8, 49.2, 50.3), 0.0),  # Luxembourg: its frame spans 80 km, keep every source point
    ((2.0, 7.6, 49.0, 53.8), 120.0),  # the Benelux
    ((-5.6, 10.0, 41.0, 51.5), 300.0),  # France
    ((-9.0, 14.0, 39.0, 55.0), 1200.0),  # what a window a little wider or taller than the frames shows
    (None, 3000.0),  # the rest, seen only in very wide or tall windows
]

# ISO 3166 numeric to alpha-3, for the countries the box may hold.
ALPHA3 = {
    "008": "ALB", "012": "DZA", "020": "AND", "040": "AUT", "056": "BEL", "070": "BIH", "191": "HRV",
    "203": "CZE", "208": "DNK", "250": "FRA", "276": "DEU", "292": "GIB", "336": "VAT", "348": "HUN",
    "352": "ISL", "372": "IRL", "380": "ITA", "438": "LIE", "442": "LUX", "470": "MLT", "492": "MCO",
    "499": "MNE", "504": "MAR", "528": "NLD", "578": "NOR", "616": "POL", "620": "PRT", "674": "SMR",
    "703": "SVK", "705": "SVN", "724": "ESP", "752": "SWE", "756": "CHE", "788": "TUN", "826": "GBR",
    "831": "GGY", "832": "JEY", "833": "IMN", "234": "FRO", "688": "SRB", "440": "LTU", "643": "RUS", "112": "BLR", "804": "UKR", "642": "ROU",
    "807": "MKD", "300": "GRC", "428": "LVA", "498": "MDA", "100": "BGR", "434": "LBY", "233": "EST",
}

# Natural Earth's countries that have no ISO number, by name.
UNNUMBERED = {"Kosovo": "XKX"}

# Lambert-93 (GRS80), the program's own projection, so that tolerances are in metres on its map.
A = 6378137.0
F = 1 / 298.257222101
E = math.sqrt(2 * F - F * F)


def iso_lat(phi):
    s = E * math.sin(phi)
    return math.log(math.tan(math.pi / 4 + phi / 2) * ((1 - s) / (1 + s)) ** (E / 2))


def _normal_cos(phi):
    return A * math.cos(phi) / math.sqrt(1 - (E * math.sin(phi)) ** 2)


P1, P2, P0 = math.radians(44), math.radians(49), math.radians(46.5)
N = math.log(_normal_cos(P2) / _normal_cos(P1)) / (iso_lat(P1) - iso_lat(P2))
C = _normal_cos(P1) * math.exp(N * iso_lat(P1)) / N
YS = 6600000 + C * math.exp(-N * iso_lat(P0))


def project(lon, lat):
    r = C * math.exp(-N * iso_lat(math.radians(lat)))
    t = N * math.radians(lon - 3)
    return 700000 + r * math.sin(t), YS - r * math.cos(t)


def tolerance(lon, lat):
    for box, tol in TOLERANCES:
        if box is None or (box[0] <= lon <= box[1] and box[2] <= lat <= box[3]):
            return tol
    raise AssertionError


def decode_arcs(topology):
    sx, sy = topology["transform"]["scale"]
    tx, ty = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def distance_to_segment(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.hypot(px - ax, py - ay)
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def simplify(points):
    """Douglas-Peucker with each point's own tolerance; the ends always stay."""
    if len(points) < 3:
        return points
    xy = [project(*p) for p in points]
    tol = [tolerance(*p) for p in points]
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    first, last = 0, len(points) - 1
    if xy[first] == xy[last]:
        # A closed arc: split it at its farthest point so that each half has a chord.
        far = max(range(1, last), key=lambda i: math.hypot(xy[i][0] - xy[0][0], xy[i][1] - xy[0][1]))
        keep[far] = True
        stack = [(first, far), (far, last)]
    else:
        stack = [(first, last)]
    while stack:
        i, j = stack.pop()
        best, index = -1.0, -1
        for k in range(i + 1, j):
            d = distance_to_segment(xy[k], xy[i], xy[j]) - tol[k]
            if d > best:
                best, index = d, k
        if index >= 0 and best > 0:
            keep[index] = True
            stack.append((i, index))
            stack.append((index, j))
    return [p for p, k in zip(points, keep) if k]


def ring_points(arc_indices, arcs):
    points = []
    for index in arc_indices:
        arc = arcs[index] if index >= 0 else list(reversed(arcs[~index]))
        points.extend(arc if not points else arc[1:])
    return points


def clip(ring, box):
    """Sutherland-Hodgman against the box, one edge at a time (the box is convex)."""
    west, east, south, north = box
    edges = [
        (lambda p: p[0] >= west, lambda a, b: _cross_x(a, b, west)),
        (lambda p: p[0] <= east, lambda a, b: _cross_x(a, b, east)),
        (lambda p: p[1] >= south, lambda a, b: _cross_y(a, b, south)),
        (lambda p: p[1] <= north, lambda a, b: _cross_y(a, b, north)),
    ]
    for inside, cross in edges:
        if not ring:
            break
        out = []
        previous = ring[-1]
        for point in ring:
            if inside(point):
                if not inside(previous):
                    out.append(cross(previous, point))
                out.append(point)
            elif inside(previous):
                out.append(cross(previous, point))
            previous = point
        ring = out
    return ring


def _cross_x(a, b, x):
    t = (x - a[0]) / (b[0] - a[0])
    return (x, a[1] + t * (b[1] - a[1]))


def _cross_y(a, b, y):
    t = (y - a[1]) / (b[1] - a[1])
    return (a[0] + t * (b[0] - a[0]), y)


def clip_line(line, box):
    """The parts of an open polyline inside the box (a segment crossing the edge is cut there)."""
    west, east, south, north = box

    def inside(p):
        return west <= p[0] <= east and south <= p[1] <= north

    parts, current = [], []
    for a, b in zip(line, line[1:]):
        cut = _clip_segment(a, b, box)
        if cut is None:
            if current:
                parts.append(current)
                current = []
            continue
        start, end = cut
        if not current:
            current = [start]
        elif current[-1] != start:
            parts.append(current)
            current = [start]
        current.append(end)
        if not inside(b):
            parts.append(current)
            current = []
    if current:
        parts.append(current)
    return [p for p in parts if len(p) >= 2]


def _clip_segment(a, b, box):
    """Liang-Barsky: the part of segment ab inside the box, or None."""
    west, east, south, north = box
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - west), (dx, east - a[0]), (-dy, a[1] - south), (dy, north - a[1])):
        if p == 0:
            if q < 0:
                return None
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
            if t0 > t1:
                return None
    start = a if t0 == 0 else (a[0] + t0 * dx, a[1] + t0 * dy)
    end = b if t1 == 1 else (a[0] + t1 * dx, a[1] + t1 * dy)
    return start, end


def area(ring):
    xy = [project(*p) for p in ring]
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(xy, xy[1:] + xy[:1]))) / 2


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def in_box(point):
    return BOX[0] <= point[0] <= BOX[1] and BOX[2] <= point[1] <= BOX[3]


def fmt(point):
    return "%.4f %.4f" % point


def main(source, target):
    with open(source, encoding="utf-8") as f:
        topology = json.load(f)
    arcs = decode_arcs(topology)
    kept = []
    for geometry in topology["objects"]["countries"]["geometries"]:
        rings = [ring for polygon in polygons_of(geometry) for ring in polygon]
        if any(in_box(p) for ring in rings for index in ring for p in arcs[index if index >= 0 else ~index]):
            code = ALPHA3.get(geometry.get("id")) or UNNUMBERED.get(geometry["properties"]["name"])
            if code is None:
                sys.exit("mapdata.py: no alpha-3 code for %s (%s): add it to ALPHA3"
                         % (geometry.get("id"), geometry["properties"]["name"]))
            kept.append((code, geometry["properties"]["name"], rings))
    kept.sort()

    used = {}
    for code, _, rings in kept:
        for ring in rings:
            for index in ring:
                used.setdefault(index if index >= 0 else ~index, set()).add(code)
    simple = {index: simplify(arcs[index]) for index in sorted(used)}
    simple_arcs = [simple.get(i, []) for i in range(len(arcs))]

    lines = [
        "tourelix-map 1",
        "# Natural Earth 1:10m admin-0 countries (public domain), from world-atlas@2.0.2's countries-10m.json,",
        "# clipped to longitudes %g..%g and latitudes %g..%g and simplified by tools/mapdata.py." % BOX,
    ]
    points = 0
    for code, name, rings in kept:
        out = []
        for ring in rings:
            clipped = clip(ring_points(ring, simple_arcs)[:-1], BOX)
            if len(clipped) >= 3:
                out.append(clipped)
        if not out:
            continue
        largest = max(area(r) for r in out)
        # Islands too small to see on a full-screen map go (the coarser the area, the larger they may be);
        # a country keeps its largest ring (Monaco).
        out = [r for r in out if area(r) >= max(0.5e6, (3 * tolerance(*r[0])) ** 2) or area(r) == largest]
        lines.append("country %s %s" % (code, name))
        for ring in out:
            lines.append("ring %d" % len(ring))
            lines.extend(fmt(p) for p in ring)
            points += len(ring)
    for index in sorted(used):
        if len(used[index]) < 2:
            continue
        for part in clip_line(simple[index], BOX):
            lines.append("border %d" % len(part))
            lines.extend(fmt(p) for p in part)
            points += len(part)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("%s: %d countries, %d points" % (target, sum(1 for l in lines if l.startswith("country")), points))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: mapdata.py countries-10m.json data/map.txt")
    main(sys.argv[1], sys.argv[2])
