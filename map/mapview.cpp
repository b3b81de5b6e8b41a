#include "mapview.h"

#include "lcl/contrast.h"
#include "map/mapaccessible.h"
#include "map/projection.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QRegion>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace {

// A mark's size in device-independent pixels: large enough to hit with a mouse, small enough for
// 163 castles over France.
constexpr qreal MarkRadius = 6;
constexpr qreal ChosenRadius = 9;
// A group of marks: room for its count, up to three digits.
constexpr qreal GroupRadius = 11;
// A click this far outside a mark still takes it.
constexpr qreal HitSlack = 3;
// The side of a mark's picture, the chosen mark's ring included.
constexpr int SpriteSize = 2 * (int(ChosenRadius) + 8);
// The side of a group's picture: its disc and the one stacked behind it.
constexpr int GroupSpriteSize = 2 * (int(GroupRadius) + 8);
constexpr qreal StackOffset = 4;
// How long a resize, a zoom or a drag must pause before the map is drawn anew at full quality.
constexpr int SettleMs = 150;
// Room around a group's marks when it is zoomed to fit.
constexpr qreal FitMargin = 3 * GroupRadius;
// Zoom of a step of `+`, `-` or a double click; a notch of the wheel is half of it.
constexpr double ZoomStep = 2;

QColor mix(const QColor &a, const QColor &b, double share)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    return QColor::fromRgbF(float(x.redF() * (1 - share) + y.redF() * share),
                            float(x.greenF() * (1 - share) + y.greenF() * share),
                            float(x.blueF() * (1 - share) + y.blueF() * share));
}

// `color` made lighter or darker, whichever way its contrast grows, until it reaches `least` against
// every background.
QColor contrasting(QColor color, std::initializer_list<QColor> backgrounds, double least)
{
    auto worst = [&](const QColor &c) {
        double ratio = std::numeric_limits<double>::max();
        for (const QColor &background : backgrounds)
            ratio = qMin(ratio, Lcl::contrastRatio(c, background));
        return ratio;
    };
    const QColor towards = Lcl::readableOn(*backgrounds.begin());
    for (int step = 0; step < 20 && worst(color) < least; ++step)
        color = mix(color, towards, 0.15);
    return color;
}

// One mark centred on `at`.
void paintMark(QPainter &painter, QPointF at, MarkKind kind, bool isChosen, const MapColors &colors)
{
    const qreal r = isChosen ? ChosenRadius : MarkRadius;
    QPainterPath shape;
    switch (kind) {
    case MarkKind::Plain:
        shape.addEllipse(at, r * 0.85, r * 0.85);
        break;
    case MarkKind::Right:
        shape.addPolygon(QPolygonF({at + QPointF(0, -r * 1.05), at + QPointF(r, r * 0.75), at + QPointF(-r, r * 0.75),
                                    at + QPointF(0, -r * 1.05)}));
        break;
    case MarkKind::Wrong: {
        // A cross of two bars, as one outline so that its edge is drawn once; as wide as the disc.
        const qreal half = r * 1.3, w = r * 0.4;
        QPainterPath bar;
        bar.addRect(QRectF(-half, -w, 2 * half, 2 * w));
        shape = QTransform().rotate(45).map(bar).united(QTransform().rotate(-45).map(bar)).translated(at);
        break;
    }
    }
    if (isChosen) {
        painter.setPen(QPen(colors.outline, 5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, r + 4, r + 4);
        painter.setPen(QPen(colors.chosen, 3));
        painter.drawEllipse(at, r + 4, r + 4);
    }
    painter.setPen(QPen(colors.outline, 1.5));
    painter.setBrush(colors.mark(kind));
    painter.drawPath(shape);
}

// A group of `count` marks centred on `at`: two stacked discs, outlined, the count in the front one. Its size, the
// stack and the number tell it from a lone mark, whatever the colours.
void paintGroup(QPainter &painter, QPointF at, int count, const MapColors &colors, const QFont &font)
{
    const QColor fill = colors.mark(MarkKind::Plain);
    painter.setBrush(fill);
    painter.setPen(QPen(colors.outline, 2));
    painter.drawEllipse(at + QPointF(StackOffset, -StackOffset), GroupRadius, GroupRadius);
    painter.drawEllipse(at, GroupRadius, GroupRadius);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(count > 99 ? 9 : 11);
    painter.setFont(bold);
    painter.setPen(Lcl::readableOn(fill));
    painter.drawText(QRectF(at - QPointF(GroupRadius, GroupRadius), QSizeF(2 * GroupRadius, 2 * GroupRadius)),
                     Qt::AlignCenter, QString::number(count));
}

// `polygon` in pixels, without the points closer than `least` to the one kept before them: a coast drawn
// at a small scale has many points to a pixel, which cost time and change nothing.
QPolygonF toPixels(const QPolygonF &polygon, const QTransform &transform, qreal least)
{
    QPolygonF pixels;
    pixels.reserve(polygon.size());
    const qreal least2 = least * least;
    for (const QPointF &point : polygon) {
        const QPointF pixel = transform.map(point);
        if (!pixels.isEmpty()) {
            const QPointF step = pixel - pixels.last();
            if (step.x() * step.x() + step.y() * step.y() < least2)
                continue;
        }
        pixels.append(pixel);
    }
    if (pixels.size() > 1 && polygon.size() > 1)
        pixels.last() = transform.map(polygon.last()); // a border's end meets the next one's
    return pixels;
}

} // namespace

MapColors mapColors(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const bool dark = base.lightnessF() < 0.5;
    MapColors c;
    c.sea = mix(base, dark ? QColor(0x2a, 0x4d, 0x7a) : QColor(0x9c, 0xc4, 0xe8), dark ? 0.6 : 0.7);
    c.land = mix(base, dark ? QColor(0x6b, 0x67, 0x55) : QColor(0xf7, 0xf1, 0xdc), dark ? 0.75 : 0.8);
    c.neighbour = mix(c.land, c.sea, dark ? 0.45 : 0.35);
    c.border = contrasting(mix(c.land, palette.color(QPalette::Text), 0.55), {c.land, c.neighbour}, 3.0);
    const QColor plain = dark ? QColor(0x8c, 0xb8, 0xff) : QColor(0x1f, 0x4f, 0xb0);
    const QColor right = dark ? QColor(0x5c, 0xd6, 0x8a) : QColor(0x1a, 0x7a, 0x3a);
    const QColor wrong = dark ? QColor(0xff, 0x80, 0x80) : QColor(0xc0, 0x1c, 0x28);
    c.marks[static_cast<int>(MarkKind::Plain)] = contrasting(plain, {c.land, c.neighbour, c.sea}, 3.0);
    c.marks[static_cast<int>(MarkKind::Right)] = contrasting(right, {c.land, c.neighbour, c.sea}, 3.0);
    c.marks[static_cast<int>(MarkKind::Wrong)] = contrasting(wrong, {c.land, c.neighbour, c.sea}, 3.0);
    c.outline = dark ? QColor(0x10, 0x10, 0x10) : QColor(Qt::white);
    c.chosen = contrasting(palette.color(QPalette::Highlight), {c.land, c.neighbour, c.sea}, 3.0);
    return c;
}

MapView::MapView(QWidget *parent) : MapView(Map::builtInGeography(), parent) {}

MapView::MapView(const Map::Geography &geography, QWidget *parent) : QWidget(parent), m_geography(geography)
{
    installMapAccessibility();
    setAccessibleName(QStringLiteral("Carte"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view.setSize(size());
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (isSettled())
            return;
        if (isVisible())
            redraw();
        else
            m_background = QImage(); // drawn anew when it shows
    });
    setRegion(RegionId::All);
}

void MapView::setRegion(RegionId region)
{
    m_region = region;
    m_regionCountries = regionCountries(region);
    m_background = QImage();
    Map::Viewport view = viewport();
    view.setFrame(Map::regionFrame(m_geography, region));
    setView(view, Redraw::Now);
    update();
}

const Map::Viewport &MapView::viewport() const
{
    if (m_view.size() != QSizeF(size()))
        m_view.setSize(size());
    return m_view;
}

void MapView::setView(const Map::Viewport &view, Redraw redraw)
{
    if (view == m_view)
        return;
    m_view = view;
    if (redraw == Redraw::Now) {
        m_settle.stop();
        m_background = QImage();
    } else {
        m_settle.start();
    }
    update();
    emit viewportChanged();
}

void MapView::showAll()
{
    Map::Viewport view = viewport();
    view.showAll();
    setView(view, Redraw::Now);
}

void MapView::zoomAround(const QPointF &position, double factor)
{
    Map::Viewport view = viewport();
    view.zoomAround(position, factor);
    setView(view, Redraw::Later);
}

void MapView::redraw()
{
    m_settle.stop();
    paintBackground(devicePixelRatioF());
    update();
}

bool MapView::isSettled() const
{
    return m_background.isNull() || m_drawnView == viewport();
}

MapView::~MapView()
{
    // The model and the selection may be children of the view, destroyed after it.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    disconnect(m_currentConnection);
}

void MapView::setModel(QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        // Few enough rows to read them all again on any change; the ring follows the current row.
        const auto changed = [this] { readMarks(); };
        m_modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, changed),
            connect(model, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::rowsMoved, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model, &QAbstractItemModel::dataChanged, this, changed),
        };
    }
    if (!m_selection || m_selection->model() != model)
        setSelectionModel(model ? new QItemSelectionModel(model, this) : nullptr);
    readMarks();
}

void MapView::setSelectionModel(QItemSelectionModel *selection)
{
    if (selection == m_selection)
        return;
    disconnect(m_currentConnection);
    // One made for a model before is dropped, as QAbstractItemView does.
    if (m_selection && m_selection->parent() == this)
        m_selection->deleteLater();
    m_selection = selection;
    if (selection)
        m_currentConnection = connect(selection, &QItemSelectionModel::currentChanged, this,
                                      [this](const QModelIndex &current) { followCurrent(current); });
    m_chosen = -1;
    followCurrent(currentIndex());
}

QModelIndex MapView::currentIndex() const
{
    return m_selection ? m_selection->currentIndex() : QModelIndex();
}

void MapView::readMarks()
{
    const bool wasLinked = isLinkedMark(m_chosen);
    m_marks.clear();
    m_markMetres.clear();
    m_markOfRow.clear();
    const int rows = m_model ? m_model->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const QVariant place = index.data(Map::PlaceRole);
        if (!place.canConvert<GeoPoint>())
            continue;
        const GeoPoint point = place.value<GeoPoint>();
        const int kind = index.data(Map::KindRole).toInt();
        const QString label = index.data(Map::LabelRole).toString();
        m_markOfRow.insert(row, int(m_marks.size()));
        m_marks.append({row, false,
                        kind == int(MarkKind::Right) || kind == int(MarkKind::Wrong) ? MarkKind(kind) : MarkKind::Plain,
                        label});
        m_markMetres.append(Map::toLambert93(point.latitude, point.longitude));
        const QVariant linked = index.data(Map::LinkedPlaceRole);
        if (!linked.canConvert<GeoPoint>())
            continue;
        const GeoPoint other = linked.value<GeoPoint>();
        m_marks.append({row, true, MarkKind::Plain, label});
        m_markMetres.append(Map::toLambert93(other.latitude, other.longitude));
    }
    m_groupsScale = -1;
    // The current row keeps its ring where it still has a mark, on its linked mark if that was the one chosen,
    // without a zoom: nothing was chosen anew.
    const QModelIndex current = currentIndex();
    m_chosen = m_placing == Placing::Off && current.isValid() ? m_markOfRow.value(current.row(), -1) : -1;
    if (wasLinked && m_chosen >= 0 && isLinkedMark(m_chosen + 1))
        ++m_chosen;
    setAccessibleDescription(m_chosen < 0 ? QString() : markName(m_chosen));
    update();
}

// A choice made in the list or the table: the current row's own mark is ringed and revealed. A mark of that row
// chosen on the map, its linked one too, keeps the ring.
void MapView::followCurrent(const QModelIndex &current)
{
    // While a castle is placed nothing is chosen: the ring, and the zoom to it, would show where one stands.
    if (m_placing != Placing::Off)
        return;
    if (current.isValid() && m_chosen >= 0 && m_marks[m_chosen].row == current.row())
        return;
    ring(current.isValid() ? m_markOfRow.value(current.row(), -1) : -1);
}

void MapView::ring(int index)
{
    if (index == m_chosen)
        return;
    m_chosen = index;
    setAccessibleDescription(index < 0 ? QString() : markName(index));
    reveal(index);
    update();
}

QModelIndex MapView::markIndex(int index) const
{
    return m_model && index >= 0 && index < m_marks.size() ? m_model->index(m_marks[index].row, 0) : QModelIndex();
}

QVariant MapView::markData(int index, int role) const
{
    return markIndex(index).data(role);
}

QString MapView::markName(int index) const
{
    if (isLinkedMark(index))
        return markData(index, Map::LinkedNameRole).toString();
    const QString name = markData(index, Map::NameRole).toString();
    return name.isEmpty() ? markData(index, Qt::DisplayRole).toString() : name;
}

QString MapView::markDescription(int index) const
{
    return markData(index, isLinkedMark(index) ? int(Map::LinkedDescriptionRole) : int(Qt::AccessibleDescriptionRole))
        .toString();
}

const QList<Map::MarkGroup> &MapView::groups() const
{
    const double scale = viewport().scale();
    if (scale != m_groupsScale || m_chosen != m_groupsAlone) {
        m_groups = scale > 0 ? Map::groupMarks(m_markMetres, MarkRadius / scale, GroupRadius / scale, m_chosen)
                             : QList<Map::MarkGroup>();
        m_groupsScale = scale;
        m_groupsAlone = m_chosen;
    }
    return m_groups;
}

int MapView::groupAt(const QPointF &position) const
{
    if (m_placing != Placing::Off)
        return -1; // hidden
    const QList<Map::MarkGroup> &all = groups();
    for (int i = 0; i < all.size(); ++i) {
        const QPointF offset = viewport().toPixels(all[i].centre) - position;
        if (all[i].members.size() > 1 && std::hypot(offset.x(), offset.y()) <= GroupRadius + HitSlack)
            return i;
    }
    return -1;
}

// Whether the mark `index` at `scale` stands clear of every other mark and group.
bool MapView::standsApart(int index, double scale) const
{
    const QList<Map::MarkGroup> all = Map::groupMarks(m_markMetres, MarkRadius / scale, GroupRadius / scale, index);
    for (const Map::MarkGroup &group : all) {
        if (group.members.first() == index)
            continue;
        const QPointF offset = (group.centre - m_markMetres[index]) * scale;
        if (std::hypot(offset.x(), offset.y()) < ChosenRadius + (group.members.size() > 1 ? GroupRadius : MarkRadius))
            return false;
    }
    return true;
}

// Zooms in, no further than needed, until the mark `index` stands apart, and brings it into view.
void MapView::reveal(int index)
{
    // Before the widget shows, its size is not yet its own.
    if (index < 0 || index >= m_markMetres.size() || !viewport().isValid() || !isVisible())
        return;
    Map::Viewport view = viewport();
    double zoom = view.zoom();
    while (zoom < Map::Viewport::MaxZoom && !standsApart(index, view.scaleAt(zoom)))
        zoom = std::min(zoom * std::sqrt(ZoomStep), Map::Viewport::MaxZoom);
    const QPointF metres = m_markMetres[index];
    const QPointF at = view.toPixels(metres);
    const QRectF clear = QRectF(QPointF(), view.size()).adjusted(FitMargin, FitMargin, -FitMargin, -FitMargin);
    if (clear.contains(at))
        view.zoomAround(at, zoom / view.zoom()); // it stays where the eye is
    else
        view.zoomOn(metres, zoom);
    setView(view, Redraw::Now);
}

QPointF MapView::markPosition(int index) const
{
    return index >= 0 && index < m_markMetres.size() && viewport().isValid() ? viewport().toPixels(m_markMetres[index])
                                                                             : QPointF();
}

int MapView::markAt(const QPointF &position) const
{
    if (m_placing != Placing::Off)
        return -1; // hidden
    int best = -1;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (const Map::MarkGroup &group : groups()) {
        if (group.members.size() > 1)
            continue;
        const int i = group.members.first();
        const qreal reach = (i == m_chosen ? ChosenRadius : MarkRadius) + HitSlack;
        const QPointF offset = markPosition(i) - position;
        const qreal distance = std::hypot(offset.x(), offset.y());
        if (distance <= reach && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QSize MapView::sizeHint() const
{
    return {640, 560};
}

QSize MapView::minimumSizeHint() const
{
    return {160, 140};
}

bool MapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = markAt(help->pos());
        const int group = index < 0 ? groupAt(help->pos()) : -1;
        // Names are plain text: a tool tip would read markup in them, and load the pictures they name.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(markName(index)), this);
        else if (group >= 0)
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(groupToolTip(m_groups[group].members)),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QString MapView::groupToolTip(const QList<int> &members) const
{
    // A few names, enough to know the place; a click shows them all.
    constexpr qsizetype Named = 8;
    QStringList names;
    for (qsizetype i = 0; i < std::min(members.size(), Named); ++i)
        names.append(markName(members[i]));
    if (members.size() > Named)
        names.append(QStringLiteral("…"));
    return QStringLiteral("%1 châteaux : %2").arg(members.size()).arg(names.join(QStringLiteral(", ")));
}

const QPixmap &MapView::groupSprite(int count)
{
    QPixmap &sprite = m_groupSprites[count];
    if (sprite.isNull()) {
        const qreal ratio = devicePixelRatioF();
        sprite = QPixmap(QSize(GroupSpriteSize, GroupSpriteSize) * ratio);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGroup(painter, QPointF(GroupSpriteSize / 2.0, GroupSpriteSize / 2.0), count, mapColors(palette()), font());
    }
    return sprite;
}

void MapView::paintBackground(qreal ratio)
{
    const MapColors colors = mapColors(palette());
    m_groupSprites.clear();
    // Each kind of mark, plain and chosen, drawn once: the marks are then copies.
    for (int kind = 0; kind < 3; ++kind)
        for (int isChosen = 0; isChosen < 2; ++isChosen) {
            QPixmap &sprite = m_sprites[kind][isChosen];
            sprite = QPixmap(QSize(SpriteSize, SpriteSize) * ratio);
            sprite.setDevicePixelRatio(ratio);
            sprite.fill(Qt::transparent);
            QPainter painter(&sprite);
            painter.setRenderHint(QPainter::Antialiasing);
            paintMark(painter, QPointF(SpriteSize / 2.0, SpriteSize / 2.0), MarkKind(kind), isChosen != 0, colors);
        }
    m_drawnView = viewport();
    m_sea = colors.sea;
    // Premultiplied though opaque: the raster engine scales this format with its vector code, which a resize
    // or zoom frame spends most of its time in.
    m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(colors.sea);
    if (!viewport().isValid())
        return;
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform transform = viewport().transform();
    // What lies outside the widget is left out before drawing (the path of all Europe's coasts is long);
    // the rest is mapped to pixels here, which the raster engine fills faster than a transformed path.
    const double slack = 2 / viewport().scale();
    const QRectF visible = viewport().visibleMetres().adjusted(-slack, -slack, slack, slack);
    const qreal least = 0.5 / ratio;
    painter.setPen(Qt::NoPen);
    for (const Map::Country &country : m_geography.countries) {
        if (!country.bounds.intersects(visible))
            continue;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const QPolygonF &ring : country.rings)
            if (ring.boundingRect().intersects(visible))
                path.addPolygon(toPixels(ring, transform, least));
        painter.setBrush(m_regionCountries.contains(country.code) ? colors.land : colors.neighbour);
        painter.drawPath(path);
    }
    QPen pen(colors.border, 1.2);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF &border : m_geography.borders)
        if (border.boundingRect().intersects(visible))
            painter.drawPolyline(toPixels(border, transform, least));
}

void MapView::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio || !m_drawnView.isValid())
        paintBackground(ratio);
    QPainter painter(this);
    if (m_drawnView == viewport())
        painter.drawImage(0, 0, m_background);
    else
        paintDrawnMap(painter);
    if (m_placing == Placing::Off) {
        paintLinks(painter);
        const QPointF centre(SpriteSize / 2.0, SpriteSize / 2.0),
            groupCentre(GroupSpriteSize / 2.0, GroupSpriteSize / 2.0);
        const QRectF shown =
            QRectF(rect()).adjusted(-GroupSpriteSize, -GroupSpriteSize, GroupSpriteSize, GroupSpriteSize);
        for (const Map::MarkGroup &group : groups()) {
            const QPointF at = viewport().toPixels(group.centre);
            const int first = group.members.first();
            if (first == m_chosen || !shown.contains(at))
                continue;
            if (group.members.size() > 1) {
                painter.drawPixmap(at - groupCentre, groupSprite(int(group.members.size())));
            } else {
                painter.drawPixmap(at - centre, m_sprites[int(markKind(first))][0]);
                paintLabel(painter, at, markLabel(first), MarkRadius);
            }
        }
        if (m_chosen >= 0) {
            painter.drawPixmap(markPosition(m_chosen) - centre, m_sprites[int(markKind(m_chosen))][1]);
            paintLabel(painter, markPosition(m_chosen), markLabel(m_chosen), ChosenRadius + 4);
        }
    } else {
        paintPlacing(painter);
    }
    if (hasFocus()) {
        const MapColors colors = mapColors(palette());
        // The style's focus frame is a faint dotted line on a picture: a ring of the chosen mark's colour.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(colors.chosen, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// The map drawn for another view, scaled and moved into this one, the sea where it does not reach; a redraw
// follows once the view settles.
void MapView::paintDrawnMap(QPainter &painter)
{
    const QTransform shift = m_drawnView.transform().inverted() * viewport().transform();
    const QRectF covered = shift.mapRect(QRectF(QPointF(), m_drawnView.size()));
    // Only whole pixels that the map covers are left out of the sea.
    const QRect inside(QPoint(int(std::ceil(covered.left())), int(std::ceil(covered.top()))),
                       QPoint(int(std::floor(covered.right())) - 1, int(std::floor(covered.bottom())) - 1));
    for (const QRect &part : QRegion(rect()).subtracted(QRegion(inside)))
        painter.fillRect(part, m_sea);
    // The part of the drawn map that shows, scaled by the raster engine's own path for a source and a target
    // rectangle, which a transformed painter does not take.
    const QRectF target = covered.intersected(QRectF(rect()));
    const QRectF source = shift.inverted().mapRect(target);
    const qreal ratio = m_background.devicePixelRatio();
    painter.drawImage(target, m_background, QRectF(source.topLeft() * ratio, source.size() * ratio));
    if (!m_settle.isActive())
        m_settle.start();
}

// A dashed line over a solid one of the outline's colour, so that it reads on land and sea alike.
void MapView::paintLinks(QPainter &painter) const
{
    const MapColors colors = mapColors(palette());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int mark = 0; mark < m_marks.size(); ++mark) {
        if (!m_marks[mark].linked)
            continue;
        const QLineF line(markPosition(mark), markPosition(m_markOfRow.value(m_marks[mark].row)));
        painter.setPen(QPen(colors.outline, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line);
        painter.setPen(QPen(colors.mark(MarkKind::Wrong), 2, Qt::DashLine, Qt::RoundCap));
        painter.drawLine(line);
    }
    painter.restore();
}

void MapView::paintLabel(QPainter &painter, const QPointF &at, const QString &label, qreal radius) const
{
    if (label.isEmpty())
        return;
    const MapColors colors = mapColors(palette());
    QFont font = this->font();
    font.setBold(true);
    QPainterPath text;
    text.addText(at + QPointF(radius + 3, -radius), font, label);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(text, QPen(colors.outline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(text, Lcl::readableOn(colors.outline));
    painter.restore();
}

void MapView::resizeEvent(QResizeEvent *event)
{
    viewport(); // follows the size
    m_settle.start();
    emit viewportChanged();
    QWidget::resizeEvent(event);
}

void MapView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_background = QImage();
        update();
    }
    QWidget::changeEvent(event);
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressAt = m_dragAt = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A hand's tremor during a click is not a drag.
    if (!m_dragging && (event->position() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging)
        setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    Map::Viewport view = viewport();
    view.panBy(event->position() - m_dragAt);
    m_dragAt = event->position();
    setView(view, Redraw::Later);
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool click = !m_dragging;
    m_pressed = m_dragging = false;
    unsetCursor();
    if (click)
        clickAt(event->position());
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    zoomAround(event->position(), ZoomStep);
}

void MapView::wheelEvent(QWheelEvent *event)
{
    const int notches = event->angleDelta().y();
    if (notches == 0) {
        event->ignore();
        return;
    }
    // 120 is one notch of a common wheel; touch pads send smaller steps.
    zoomAround(event->position(), std::pow(ZoomStep, notches / 240.0));
}

void MapView::clickAt(const QPointF &position)
{
    if (m_placing != Placing::Off) {
        if (m_placing == Placing::Asking)
            placeAt(viewport().toMetres(position));
        return;
    }
    const int index = markAt(position);
    const int group = index < 0 ? groupAt(position) : -1;
    if (index >= 0)
        choose(index);
    else if (group >= 0)
        fitGroup(group);
    else
        emit pointClicked(position);
}

void MapView::fitGroup(int group)
{
    const QList<int> members = groups().value(group).members;
    if (members.isEmpty())
        return;
    QPointF low = m_markMetres[members.first()], high = low;
    for (const int member : members) {
        low = {std::min(low.x(), m_markMetres[member].x()), std::min(low.y(), m_markMetres[member].y())};
        high = {std::max(high.x(), m_markMetres[member].x()), std::max(high.y(), m_markMetres[member].y())};
    }
    const QRectF bounds(low, high);
    Map::Viewport view = viewport();
    view.fit(bounds, FitMargin);
    setView(view, Redraw::Now);
}

void MapView::choose(int index)
{
    const QModelIndex row = markIndex(index);
    if (!row.isValid() || !m_selection)
        return;
    // The mark chosen, not its row's own, is where the ring and the next arrow start: rung before the row is
    // made current, the map keeps it.
    ring(index);
    m_selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // After the other views' answer to the choice.
    markChosenForAccessibility(this, m_chosen);
}

// The mark next in the direction (dx, dy) from the chosen one: the nearest within 45° of it, else the
// nearest ahead, favouring those straight ahead over those off to the side.
int MapView::markToward(int dx, int dy) const
{
    const QPointF from = markPosition(m_chosen);
    int best = -1;
    bool bestInCone = false;
    qreal bestScore = std::numeric_limits<qreal>::max();
    for (int i = 0; i < m_marks.size(); ++i) {
        const QPointF offset = markPosition(i) - from;
        qreal ahead = offset.x() * dx + offset.y() * dy;
        const qreal aside = std::abs(offset.x() * dy - offset.y() * dx);
        // Marks at one place follow one another in their order: right and down onwards, left and up back.
        if (offset.isNull())
            ahead = (dx + dy > 0) == (i > m_chosen) ? 1e-9 * std::abs(i - m_chosen) : 0;
        if (i == m_chosen || ahead <= 0)
            continue;
        const bool inCone = aside <= ahead;
        const qreal score = inCone ? std::hypot(ahead, aside) : ahead + 2 * aside;
        if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            best = i;
            bestInCone = inCone;
            bestScore = score;
        }
    }
    return best;
}

bool MapView::zoomKey(const QKeyEvent *event)
{
    // Around the chosen mark while it shows, else around the middle.
    const QPointF chosenAt = markPosition(m_chosen);
    const QPointF around = m_chosen >= 0 && rect().contains(chosenAt.toPoint()) ? chosenAt : QRectF(rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // `+` without Shift on many keyboards
        zoomAround(around, ZoomStep);
        return true;
    case Qt::Key_Minus:
        zoomAround(around, 1 / ZoomStep);
        return true;
    case Qt::Key_0:
        showAll();
        return true;
    default:
        return false;
    }
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    if (zoomKey(event))
        return;
    if (m_placing != Placing::Off) {
        if (!placingKey(event))
            QWidget::keyPressEvent(event);
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Home:
        if (!m_marks.isEmpty())
            choose(0);
        return;
    case Qt::Key_End:
        if (!m_marks.isEmpty())
            choose(int(m_marks.size()) - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_marks.isEmpty())
        return;
    if (m_chosen < 0) {
        choose(0);
        return;
    }
    const int next = markToward(dx, dy);
    if (next >= 0)
        choose(next);
    else
        mapEdgeForAccessibility(this);
}

void MapView::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
    markChosenForAccessibility(this, m_chosen);
}

void MapView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

QPushButton *showAllButton(MapView *map, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Tout voir"), parent);
    button->setObjectName(QStringLiteral("btShowAll"));
    button->setToolTip(QStringLiteral("Toute la région (touche 0). La molette, + et − zooment, un double clic aussi ; "
                                      "glisser déplace la carte."));
    QObject::connect(button, &QPushButton::clicked, map, &MapView::showAll);
    return button;
}
