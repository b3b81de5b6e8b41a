#pragma once

#include "catalogue/regions.h"
#include "geo/geopoint.h"
#include "map/geography.h"
#include "map/markgroups.h"
#include "map/markroles.h"
#include "map/viewport.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

class QPainter;
class QPalette;
class QPushButton;

// The map's colours for a palette: light or dark as the palette is, each mark readable on land and sea.
struct MapColors
{
    QColor sea;
    QColor land;      // the region's countries
    QColor neighbour; // the others
    QColor border;
    QColor marks[3]; // by MarkKind
    QColor outline;  // around every mark
    QColor chosen;   // the ring around the chosen mark

    const QColor &mark(MarkKind kind) const { return marks[static_cast<int>(kind)]; }
};
MapColors mapColors(const QPalette &palette);

// The map of a region drawn with QPainter in Lambert-93, and a model's rows as marks (see Map::MarkRole): a view
// of the model, as a list or a table is, sharing its selection model. The viewport says what is drawn where: the
// region's frame fits the widget with the aspect kept, and the wheel, `+` and `-`, a double click and a drag zoom
// into it and pan; `0` or showAll() shows it whole again. A click on a mark, or the arrow keys moving from mark to
// mark, make its row the current one; the mark chosen (the current row's own when chosen elsewhere) is ringed, and
// the map zooms as far as it needs to stand apart. Marks that would overlap at the current zoom are drawn as one group
// with their count; a click on it zooms to fit them. Accessible name "Carte".
class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr); // on the built-in map
    // On `geography`, which must outlive the view.
    explicit MapView(const Map::Geography &geography, QWidget *parent = nullptr);
    ~MapView() override;

    // The frame and the countries set apart are the region's; the marks stay.
    void setRegion(RegionId region);
    RegionId region() const { return m_region; }
    // The region's frame, in Lambert-93 metres.
    QRectF frame() const { return m_view.frame(); }
    // What is shown where: metres to widget pixels and back.
    const Map::Viewport &viewport() const;
    // Zoom times `factor` keeping the point under `position` (widget coordinates) in its place.
    void zoomAround(const QPointF &position, double factor);

    // The rows to mark; a selection model of the view's own comes with it, until setSelectionModel gives another.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    // The current row's mark is ringed; choosing a mark makes its row current.
    void setSelectionModel(QItemSelectionModel *selection);
    QItemSelectionModel *selectionModel() const { return m_selection; }
    QModelIndex currentIndex() const;

    // The marks as drawn, by number: each row's that has a place, in the model's order, its linked mark after it.
    int markCount() const { return int(m_marks.size()); }
    // The row of the mark `index`.
    QModelIndex markIndex(int index) const;
    // Whether the mark `index` is its row's linked place, drawn with a line to the row's own mark.
    bool isLinkedMark(int index) const { return index >= 0 && index < m_marks.size() && m_marks[index].linked; }
    // What the mark says, from its row: its tool tip and accessible name, its kind, label and description.
    QString markName(int index) const;
    MarkKind markKind(int index) const
    {
        return index >= 0 && index < m_marks.size() ? m_marks[index].kind : MarkKind::Plain;
    }
    QString markLabel(int index) const
    {
        return index >= 0 && index < m_marks.size() ? m_marks[index].label : QString();
    }
    QString markDescription(int index) const;
    // The ringed mark, or -1: the one chosen on the map, else the current row's own.
    int chosen() const { return m_chosen; }

    // Where the mark `index` stands, in widget coordinates.
    QPointF markPosition(int index) const;
    // The mark drawn alone under `position` (widget coordinates), the nearest when several are, or -1.
    int markAt(const QPointF &position) const;
    // The marks as drawn at the current zoom, each group of those too close to be told apart, and each mark
    // that stands alone as a group of one; the chosen mark always stands alone.
    const QList<Map::MarkGroup> &groups() const;
    // The group of two marks or more under `position` (widget coordinates), as an index of groups(), or -1.
    int groupAt(const QPointF &position) const;

    // Draws the map anew for the view shown, at full quality, as the pause after a resize, a zoom or a drag does:
    // meanwhile each frame is the map drawn before, scaled and moved.
    void redraw();
    // Whether what shows is the map drawn for the view shown (no scaled frame waiting for its redraw).
    bool isSettled() const;
    // "Placer les châteaux": while a castle is asked the marks are hidden and a cross, first in the middle of the
    // view, shows where the answer goes: the arrow keys move it (with Shift, five times further) and Return
    // places it; a click places it where it is. Either emits placeChosen once.
    void askPlace();
    // After the answer: the castle's true place, the place chosen and a line between them; the marks stay hidden.
    void showPlacement(const GeoPoint &truth, const GeoPoint &answer);
    // The marks again.
    void endPlacing();
    bool isAsking() const { return m_placing == Placing::Asking; }
    // Whether the answer mode is on, the marks hidden.
    bool isPlacing() const { return m_placing != Placing::Off; }
    // Where the cross stands (asking) or the place chosen stands (after the answer), in widget coordinates.
    QPointF crossPosition() const;
    // The step of an arrow key on the cross, in widget pixels; Shift makes it five times larger.
    static constexpr qreal CrossStep = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // The whole region again, as at first.
    void showAll();

signals:
    // A click, without a drag, away from every mark, at `position` (widget coordinates).
    void pointClicked(const QPointF &position);
    // The zoom, the place shown or the size changed.
    void viewportChanged();
    // The user placed the castle asked at `place`, by a click or Return.
    void placeChosen(const GeoPoint &place);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // A jump (a group fitted, the whole region) is drawn anew at once; a step of a zoom, a drag or a resize is
    // drawn from the map drawn before until they settle.
    enum class Redraw { Now, Later };
    void setView(const Map::Viewport &view, Redraw redraw);
    // The answer mode's share of the events, in mapplacing.cpp.
    enum class Placing { Off, Asking, Placed, Shown };
    bool placingKey(const QKeyEvent *event);
    void placeAt(const QPointF &metres);
    void paintPlacing(QPainter &painter) const;
    void paintBackground(qreal ratio);
    void paintDrawnMap(QPainter &painter);
    void paintLinks(QPainter &painter) const;
    void paintLabel(QPainter &painter, const QPointF &at, const QString &label, qreal radius) const;
    void clickAt(const QPointF &position);
    void fitGroup(int group);
    void choose(int index);
    void readMarks();
    void followCurrent(const QModelIndex &current);
    void ring(int index);
    QVariant markData(int index, int role) const;
    void reveal(int index);
    bool standsApart(int index, double scale) const;
    QString groupToolTip(const QList<int> &members) const;
    const QPixmap &groupSprite(int count);
    int markToward(int dx, int dy) const;
    bool zoomKey(const QKeyEvent *event);

    const Map::Geography &m_geography;
    RegionId m_region = RegionId::All;
    // Follows the widget's size even before it is shown (a hidden widget gets its resize event only then).
    mutable Map::Viewport m_view;
    QList<QByteArray> m_regionCountries;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QItemSelectionModel> m_selection;
    QList<QMetaObject::Connection> m_modelConnections;
    QMetaObject::Connection m_currentConnection;
    // Kind and label read once, for the paint of every frame.
    struct Mark
    {
        int row = -1;
        bool linked = false; // the row's second place
        MarkKind kind = MarkKind::Plain;
        QString label;
    };
    QList<Mark> m_marks;
    QList<QPointF> m_markMetres; // by mark
    QHash<int, int> m_markOfRow; // the row's own mark
    int m_chosen = -1;
    // A press of the left button, until its release: a click, or a drag once it moves far enough.
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt, m_dragAt;
    Placing m_placing = Placing::Off;
    QPointF m_crossMetres; // the cross, or the place chosen once shown
    QPointF m_truthMetres; // the castle's place, once shown
    // Land, sea and borders for a view, ratio and palette, and each kind of mark, plain and chosen: drawn once,
    // then copied.
    QImage m_background;
    Map::Viewport m_drawnView; // the background's
    QColor m_sea;
    QTimer m_settle;
    QPixmap m_sprites[3][2];
    QHash<int, QPixmap> m_groupSprites; // by count
    // groups() for a scale and a chosen mark.
    mutable QList<Map::MarkGroup> m_groups;
    mutable double m_groupsScale = -1;
    mutable int m_groupsAlone = -1;
};

// The button "Tout voir" (`btShowAll`) that shows `map`'s whole region again, for a window to place.
QPushButton *showAllButton(MapView *map, QWidget *parent);
