#pragma once
// A demo picture in two steps: describeScene() chooses from a castle's name all that makes its picture its
// own, paintScene() draws that choice. A name gives the same scene on every machine, and the same picture but
// for the rounding of Qt's drawing and of the maths library.
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace Demo {

// Positions and lengths are in pixels of the picture, y downwards. A haze of 0 is a surface right in
// front, 1 one lost in the horizon's colour.

enum class Daylight { Day, Golden, Dusk, Overcast, Night };
enum class Season { Summer, Lush, Autumn, Dry, Winter };
enum class Flora { Mixed, Conifers, Broadleaf, Southern };
enum class Setting { Hill, Cliff, Flat, Lakeside };
enum class Build { Castle, Chateau, Fortress };
enum class Roof { Cone, Crenels, Pyramid, Dome };

struct Cloud
{
    QPointF centre;
    double width = 0;
    double height = 0;
    bool streak = false; // a thin band rather than a heap
    friend bool operator==(const Cloud &, const Cloud &) = default;
};

// The hour: the sky, and the light that every colour of the scene goes through.
struct Sky
{
    Daylight daylight = Daylight::Day;
    QColor top, middle, horizon; // the horizon's colour is also the haze's
    QColor tint;
    double tintAmount = 0;
    double brightness = 1;
    double contrast = 0.7; // shade of the sides turned away from the light
    bool lightFromLeft = true;
    QPointF light; // the sun's or the moon's centre
    double moonRadius = 0;
    double moonBite = 0; // offset of the shadow that makes a crescent, in radii; 0 for a full moon
    std::vector<Cloud> clouds;
    friend bool operator==(const Sky &, const Sky &) = default;
};

// A rolling line of hills: three sine waves around baseY.
struct Waves
{
    double baseY = 0;
    double amplitude = 0;
    std::array<double, 3> frequency{};
    std::array<double, 3> phase{};
    friend bool operator==(const Waves &, const Waves &) = default;
};

// A mountain range on the horizon; the jagged ridge itself is a detail of the painting.
struct Range
{
    double baseY = 0;
    double height = 0;
    double haze = 0;
    double roughness = 0.5; // how much each halving of the ridge's steps keeps of the jaggedness
    bool snow = false;
    double snowLine = 0;
    friend bool operator==(const Range &, const Range &) = default;
};

// The hill, cliff, plain or shore the building stands on.
struct Ground
{
    double left = 0, right = 0;             // the building's plot, wider than its walls
    double top = 0;                         // of a hill or cliff
    double foot = 0;                        // where a hill or a cliff meets the plain
    double spreadLeft = 0, spreadRight = 0; // a hill's slopes
    QPolygonF cliffLeft, cliffRight;        // a cliff's edges, from its top down
    QPolygonF track;                        // a path over the plain to the building, or none
    std::optional<Waves> skirt;             // a nearer wooded rise hiding the foot of a hill or cliff
    int skirtTrees = 0;
    friend bool operator==(const Ground &, const Ground &) = default;
};

struct Land
{
    Season season = Season::Summer;
    Flora flora = Flora::Mixed;
    Setting setting = Setting::Hill;
    QColor grass, foliage, foliageDark, rock, mountain;
    double horizonY = 0;
    std::vector<Range> mountains;  // far to near; without them, low hills close the view
    std::optional<Waves> farHills; // only without mountains
    Waves midHills;
    int midTrees = 0;
    Ground ground;
    bool lake = false;
    bool moat = false;
    double waterY = 0;
    double moatBottom = 0;
    friend bool operator==(const Land &, const Land &) = default;
};

// Building parts, painted in the order of Building::parts, back to front.
struct Tower
{
    double x = 0; // centre
    double width = 0;
    double top = 0;
    double base = 0;
    bool round = true;
    Roof roof = Roof::Cone;
    double haze = 0;
    int windows = 1;
    bool flag = false;
    double coneRatio = 1.6; // height of a cone or pyramid roof over the tower's width
    friend bool operator==(const Tower &, const Tower &) = default;
};

// A crenellated curtain wall.
struct Wall
{
    double left = 0, right = 0, top = 0, base = 0;
    double haze = 0;
    bool windows = false;
    friend bool operator==(const Wall &, const Wall &) = default;
};

// A house under a hipped roof: a castle's hall, a château's body or wing, a fortress's barracks.
struct Hall
{
    double left = 0, right = 0, top = 0, base = 0;
    double roofHeight = 0;
    double haze = 0;
    int floors = 1;
    bool grand = false; // framed windows, cornice, dormers and chimneys
    friend bool operator==(const Hall &, const Hall &) = default;
};

struct Gate
{
    double x = 0, base = 0, width = 0, height = 0;
    double haze = 0;
    bool doors = false; // wooden doors rather than a raised portcullis
    friend bool operator==(const Gate &, const Gate &) = default;
};

// A flag on its own pole.
struct Flag
{
    QPointF foot;
    double size = 0;
    double haze = 0;
    friend bool operator==(const Flag &, const Flag &) = default;
};

// A château's plain arched door.
struct Door
{
    QRectF frame;
    double haze = 0;
    friend bool operator==(const Door &, const Door &) = default;
};

// A stone bridge over the moat.
struct Causeway
{
    QRectF deck;
    double haze = 0;
    friend bool operator==(const Causeway &, const Causeway &) = default;
};

// A fortress's inner rampart: an earth bank on a wall, behind the bastions.
struct Rampart
{
    double left = 0, right = 0;
    double top = 0;    // the wall's top; the bank rises above it
    double bottom = 0; // the wall's foot
    double bank = 0;   // the earth's height
    double haze = 0;
    friend bool operator==(const Rampart &, const Rampart &) = default;
};

// An arrow-headed bastion pointing at the viewer, its salient at x.
struct Bastion
{
    double x = 0;
    double reach = 0;  // half its width
    double top = 0;    // of the salient
    double recess = 0; // how far its flanks fall back
    double bank = 0;
    double foot = 0;
    double haze = 0;
    friend bool operator==(const Bastion &, const Bastion &) = default;
};

// The shadow of the ditch along the bastions' feet.
struct Ditch
{
    QPolygonF outline;
    friend bool operator==(const Ditch &, const Ditch &) = default;
};

using Part = std::variant<Wall, Tower, Hall, Gate, Flag, Door, Causeway, Rampart, Bastion, Ditch>;

struct Building
{
    Build kind = Build::Castle;
    double centre = 0;
    double halfWidth = 0;
    double base = 0; // where it stands
    double unit = 1; // its module: a tenth of its half width, or less for a tall one in a short picture
    double haze = 0;
    QColor stone, roof;
    QColor flag, flagLower; // the lower half differs when flagSplit
    bool flagSplit = false;
    double wind = 1; // +1: flags fly to the right
    double gateX = 0;
    std::vector<Part> parts;
    friend bool operator==(const Building &, const Building &) = default;
};

// A tree of the near ground; its kind and foliage are details of the painting.
struct Tree
{
    double x = 0, baseY = 0, size = 0;
    friend bool operator==(const Tree &, const Tree &) = default;
};

// A grassy bank in a bottom corner, when the lake reaches the bottom of the picture.
struct Shore
{
    bool left = true;
    double reach = 0; // across
    double rise = 0;  // up from the bottom
    std::optional<Tree> tree;
    friend bool operator==(const Shore &, const Shore &) = default;
};

struct Foreground
{
    std::optional<Shore> shore;
    double groundY = 0; // the near meadow's edge, when no lake reaches the bottom; else the bottom
    double bulge = 0;
    std::vector<Tree> trees; // tall trees framing the view, never in front of the building
    friend bool operator==(const Foreground &, const Foreground &) = default;
};

struct Scene
{
    QSize size;
    std::uint64_t seed = 0; // of the painting's small details: stars, leaves, stones, ripples
    Sky sky;
    Land land;
    Building building;
    Foreground foreground;
    friend bool operator==(const Scene &, const Scene &) = default;
};

// Chooses the scene of the castle called `name`: a pure function of its arguments.
Scene describeScene(QByteArrayView name, QSize size);

// The scene in text, a line a field, numbers with six significant digits: to compare scenes and keep a
// checksum of one, and to read when a picture comes out wrong.
QByteArray sceneText(const Scene &scene);

// The picture of the scene, `scale` pixels to each of the scene's across.
QImage paintScene(const Scene &scene, int scale = 1);

} // namespace Demo

// Demo::describeScene then Demo::paintScene; a null image for an empty size.
QImage paintCastleScene(QByteArrayView name, QSize size, int scale = 1);
