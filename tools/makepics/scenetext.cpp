#include "scene.h"

#include <initializer_list>
#include <variant>

namespace Demo {

namespace {

QByteArray text(double v)
{
    return QByteArray::number(v, 'g', 6);
}
QByteArray text(int v)
{
    return QByteArray::number(v);
}
QByteArray text(bool v)
{
    return v ? "yes" : "no";
}
QByteArray text(std::uint64_t v)
{
    return QByteArray::number(static_cast<qulonglong>(v), 16);
}
QByteArray text(QSize v)
{
    return QByteArray::number(v.width()) + 'x' + QByteArray::number(v.height());
}
QByteArray text(const QColor &v)
{
    return v.name(QColor::HexArgb).toLatin1();
}
QByteArray text(QPointF v)
{
    return text(v.x()) + ',' + text(v.y());
}
QByteArray text(const QRectF &v)
{
    return text(v.topLeft()) + ',' + text(v.width()) + 'x' + text(v.height());
}
QByteArray text(const QPolygonF &v)
{
    QByteArray out;
    for (const QPointF &point : v)
        out += (out.isEmpty() ? "" : ";") + text(point);
    return out.isEmpty() ? "none" : out;
}
QByteArray text(Daylight v)
{
    static constexpr const char *names[] = {"day", "golden", "dusk", "overcast", "night"};
    return names[static_cast<int>(v)];
}
QByteArray text(Season v)
{
    static constexpr const char *names[] = {"summer", "lush", "autumn", "dry", "winter"};
    return names[static_cast<int>(v)];
}
QByteArray text(Flora v)
{
    static constexpr const char *names[] = {"mixed", "conifers", "broadleaf", "southern"};
    return names[static_cast<int>(v)];
}
QByteArray text(Setting v)
{
    static constexpr const char *names[] = {"hill", "cliff", "flat", "lakeside"};
    return names[static_cast<int>(v)];
}
QByteArray text(Build v)
{
    static constexpr const char *names[] = {"castle", "chateau", "fortress"};
    return names[static_cast<int>(v)];
}
QByteArray text(Roof v)
{
    static constexpr const char *names[] = {"cone", "crenels", "pyramid", "dome"};
    return names[static_cast<int>(v)];
}

struct Field
{
    template<typename T> Field(const char *name, const T &value) : name(name), value(text(value)) {}
    const char *name;
    QByteArray value;
};

// One line: a heading, then name=value pairs.
void line(QByteArray &out, QByteArrayView heading, std::initializer_list<Field> fields)
{
    out += heading;
    for (const Field &field : fields) {
        out += ' ';
        out += field.name;
        out += '=';
        out += field.value;
    }
    out += '\n';
}

void write(QByteArray &out, QByteArrayView heading, const Waves &v)
{
    line(out, heading,
         {{"base", v.baseY},
          {"amplitude", v.amplitude},
          {"frequency0", v.frequency[0]},
          {"frequency1", v.frequency[1]},
          {"frequency2", v.frequency[2]},
          {"phase0", v.phase[0]},
          {"phase1", v.phase[1]},
          {"phase2", v.phase[2]}});
}
void write(QByteArray &out, QByteArrayView heading, const Tree &v)
{
    line(out, heading, {{"x", v.x}, {"base", v.baseY}, {"size", v.size}});
}
void write(QByteArray &out, const Wall &v)
{
    line(out, "wall",
         {{"left", v.left},
          {"right", v.right},
          {"top", v.top},
          {"base", v.base},
          {"haze", v.haze},
          {"windows", v.windows}});
}
void write(QByteArray &out, const Tower &v)
{
    line(out, "tower",
         {{"x", v.x},
          {"width", v.width},
          {"top", v.top},
          {"base", v.base},
          {"round", v.round},
          {"roof", v.roof},
          {"haze", v.haze},
          {"windows", v.windows},
          {"flag", v.flag},
          {"cone", v.coneRatio}});
}
void write(QByteArray &out, const Hall &v)
{
    line(out, "hall",
         {{"left", v.left},
          {"right", v.right},
          {"top", v.top},
          {"base", v.base},
          {"roof", v.roofHeight},
          {"haze", v.haze},
          {"floors", v.floors},
          {"grand", v.grand}});
}
void write(QByteArray &out, const Gate &v)
{
    line(
        out, "gate",
        {{"x", v.x}, {"base", v.base}, {"width", v.width}, {"height", v.height}, {"haze", v.haze}, {"doors", v.doors}});
}
void write(QByteArray &out, const Flag &v)
{
    line(out, "flag", {{"foot", v.foot}, {"size", v.size}, {"haze", v.haze}});
}
void write(QByteArray &out, const Door &v)
{
    line(out, "door", {{"frame", v.frame}, {"haze", v.haze}});
}
void write(QByteArray &out, const Causeway &v)
{
    line(out, "causeway", {{"deck", v.deck}, {"haze", v.haze}});
}
void write(QByteArray &out, const Rampart &v)
{
    line(out, "rampart",
         {{"left", v.left},
          {"right", v.right},
          {"top", v.top},
          {"bottom", v.bottom},
          {"bank", v.bank},
          {"haze", v.haze}});
}
void write(QByteArray &out, const Bastion &v)
{
    line(out, "bastion",
         {{"x", v.x},
          {"reach", v.reach},
          {"top", v.top},
          {"recess", v.recess},
          {"bank", v.bank},
          {"foot", v.foot},
          {"haze", v.haze}});
}
void write(QByteArray &out, const Ditch &v)
{
    line(out, "ditch", {{"outline", v.outline}});
}

} // namespace

QByteArray sceneText(const Scene &scene)
{
    QByteArray out;
    line(out, "scene", {{"size", scene.size}, {"seed", scene.seed}});

    const Sky &sky = scene.sky;
    line(out, "sky",
         {{"daylight", sky.daylight},
          {"top", sky.top},
          {"middle", sky.middle},
          {"horizon", sky.horizon},
          {"tint", sky.tint},
          {"tintAmount", sky.tintAmount},
          {"brightness", sky.brightness},
          {"contrast", sky.contrast},
          {"lightFromLeft", sky.lightFromLeft},
          {"light", sky.light},
          {"moonRadius", sky.moonRadius},
          {"moonBite", sky.moonBite}});
    for (const Cloud &c : sky.clouds)
        line(out, "cloud", {{"centre", c.centre}, {"width", c.width}, {"height", c.height}, {"streak", c.streak}});

    const Land &land = scene.land;
    line(out, "land",
         {{"season", land.season},
          {"flora", land.flora},
          {"setting", land.setting},
          {"grass", land.grass},
          {"foliage", land.foliage},
          {"foliageDark", land.foliageDark},
          {"rock", land.rock},
          {"mountain", land.mountain},
          {"horizon", land.horizonY},
          {"lake", land.lake},
          {"moat", land.moat},
          {"water", land.waterY},
          {"moatBottom", land.moatBottom}});
    for (const Range &r : land.mountains)
        line(out, "mountains",
             {{"base", r.baseY},
              {"height", r.height},
              {"haze", r.haze},
              {"roughness", r.roughness},
              {"snow", r.snow},
              {"snowLine", r.snowLine}});
    if (land.farHills)
        write(out, "farHills", *land.farHills);
    write(out, "midHills", land.midHills);
    line(out, "midTrees", {{"count", land.midTrees}});
    const Ground &ground = land.ground;
    line(out, "ground",
         {{"left", ground.left},
          {"right", ground.right},
          {"top", ground.top},
          {"foot", ground.foot},
          {"spreadLeft", ground.spreadLeft},
          {"spreadRight", ground.spreadRight},
          {"cliffLeft", ground.cliffLeft},
          {"cliffRight", ground.cliffRight},
          {"track", ground.track},
          {"skirtTrees", ground.skirtTrees}});
    if (ground.skirt)
        write(out, "skirt", *ground.skirt);

    const Building &b = scene.building;
    line(out, "building",
         {{"kind", b.kind},
          {"centre", b.centre},
          {"halfWidth", b.halfWidth},
          {"base", b.base},
          {"unit", b.unit},
          {"haze", b.haze},
          {"stone", b.stone},
          {"roof", b.roof},
          {"flag", b.flag},
          {"flagLower", b.flagLower},
          {"flagSplit", b.flagSplit},
          {"wind", b.wind},
          {"gateX", b.gateX}});
    for (const Part &part : b.parts)
        std::visit([&out](const auto &piece) { write(out, piece); }, part);

    const Foreground &near = scene.foreground;
    line(out, "foreground", {{"ground", near.groundY}, {"bulge", near.bulge}});
    if (near.shore) {
        line(out, "shore", {{"left", near.shore->left}, {"reach", near.shore->reach}, {"rise", near.shore->rise}});
        if (near.shore->tree)
            write(out, "shoreTree", *near.shore->tree);
    }
    for (const Tree &tree : near.trees)
        write(out, "tree", tree);
    return out;
}

} // namespace Demo
