// The map's answer mode for "Placer les châteaux": the cross, the keys that move and place it, and the answer
// shown against the castle's true place.
#include "mapview.h"

#include "map/projection.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The cross's arms, beyond a gap that leaves the point itself in sight.
constexpr qreal CrossArm = 11;
constexpr qreal CrossGap = 3;

// A line drawn twice, wide in `outline` and then narrower in `color`, so that it reads on land and sea alike.
void outlinedLine(QPainter &painter, QLineF line, const QColor &outline, const QColor &color, Qt::PenStyle style)
{
    QPen under(outline, 4.5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(under);
    painter.drawLine(line);
    QPen over(color, 2, style, Qt::RoundCap);
    painter.setPen(over);
    painter.drawLine(line);
}

void paintCross(QPainter &painter, QPointF at, const MapColors &colors)
{
    for (const QPointF direction : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        outlinedLine(painter, QLineF(at + direction * CrossGap, at + direction * CrossArm), colors.outline,
                     colors.chosen, Qt::SolidLine);
}

} // namespace

void MapView::askPlace()
{
    m_placing = Placing::Asking;
    m_chosen = -1;
    // Asked on the whole region, as "Tout voir" shows it; the player may zoom in before answering.
    showAll();
    m_crossMetres = viewport().toMetres(QRectF(rect()).center());
    setAccessibleDescription(QStringLiteral("Placez le château : les flèches déplacent la croix (avec Maj, plus "
                                            "loin), Entrée la pose ; un clic la pose où il est fait."));
    update();
}

void MapView::showPlacement(const GeoPoint &truth, const GeoPoint &answer)
{
    m_placing = Placing::Shown;
    m_truthMetres = Map::toLambert93(truth.latitude, truth.longitude);
    m_crossMetres = Map::toLambert93(answer.latitude, answer.longitude);
    // Both in sight: the whole region when the view, zoomed in, leaves one of them out.
    const QRectF shown = QRectF(rect());
    if (!shown.contains(viewport().toPixels(m_truthMetres)) || !shown.contains(viewport().toPixels(m_crossMetres)))
        showAll();
    setAccessibleDescription(QStringLiteral("La place du château, un disque cerclé, et la vôtre, une croix, reliées "
                                            "par un trait."));
    update();
}

void MapView::endPlacing()
{
    m_placing = Placing::Off;
    setAccessibleDescription(QString());
    // The current row's ring again, where the view stands.
    const QModelIndex current = currentIndex();
    m_chosen = current.isValid() ? m_markOfRow.value(current.row(), -1) : -1;
    update();
}

QPointF MapView::crossPosition() const
{
    return m_placing == Placing::Off ? QPointF() : viewport().toPixels(m_crossMetres);
}

void MapView::placeAt(const QPointF &metres)
{
    m_crossMetres = metres;
    const GeoPoint place = Map::fromLambert93(metres);
    // The cross stays where it was put until the window shows the answer.
    m_placing = Placing::Placed;
    update();
    emit placeChosen(place);
}

bool MapView::placingKey(const QKeyEvent *event)
{
    if (m_placing != Placing::Asking)
        return false;
    const qreal step = event->modifiers() & Qt::ShiftModifier ? 5 * CrossStep : CrossStep;
    QPointF move;
    switch (event->key()) {
    case Qt::Key_Left:
        move = {-step, 0};
        break;
    case Qt::Key_Right:
        move = {step, 0};
        break;
    case Qt::Key_Up:
        move = {0, -step};
        break;
    case Qt::Key_Down:
        move = {0, step};
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        placeAt(m_crossMetres);
        return true;
    default:
        return false;
    }
    // Within the region's frame; zoomed in, the view follows the cross when it would leave it.
    const Map::Viewport &view = viewport();
    const QRectF frame = view.frame();
    QPointF metres = view.toMetres(view.toPixels(m_crossMetres) + move);
    metres.setX(qBound(frame.left(), metres.x(), frame.right()));
    metres.setY(qBound(frame.top(), metres.y(), frame.bottom()));
    m_crossMetres = metres;
    const QPointF at = view.toPixels(metres);
    const QRectF inside = QRectF(rect()).adjusted(CrossArm, CrossArm, -CrossArm, -CrossArm);
    if (!inside.contains(at)) {
        Map::Viewport followed = view;
        followed.panBy(QPointF(at.x() < inside.left()    ? inside.left() - at.x()
                               : at.x() > inside.right() ? inside.right() - at.x()
                                                         : 0,
                               at.y() < inside.top()      ? inside.top() - at.y()
                               : at.y() > inside.bottom() ? inside.bottom() - at.y()
                                                          : 0));
        setView(followed, Redraw::Later);
    }
    update();
    return true;
}

void MapView::paintPlacing(QPainter &painter) const
{
    const MapColors colors = mapColors(palette());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF cross = viewport().toPixels(m_crossMetres);
    if (m_placing == Placing::Shown) {
        const QPointF truth = viewport().toPixels(m_truthMetres);
        outlinedLine(painter, QLineF(cross, truth), colors.outline, colors.border, Qt::DashLine);
        // The true place: a disc ringed as a chosen mark is, so that it is told from the cross by its shape.
        painter.setPen(QPen(colors.outline, 5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(truth, 10, 10);
        painter.setPen(QPen(colors.chosen, 3));
        painter.drawEllipse(truth, 10, 10);
        painter.setPen(QPen(colors.outline, 1.5));
        painter.setBrush(colors.mark(MarkKind::Plain));
        painter.drawEllipse(truth, 5.5, 5.5);
    }
    paintCross(painter, cross, colors);
}
