#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace Map {

// What the map shows where: a region's frame in Lambert-93 metres (x east, y north), the widget's size in
// pixels, how far it is zoomed into the frame and on which point. At zoom 1 the whole frame fits the widget,
// centred, with the aspect kept; zoom goes up to MaxZoom, and the point in the widget's middle never leaves
// the frame. Painting, hit tests and keys all go through it.
class Viewport
{
public:
    static constexpr double MaxZoom = 16;

    Viewport() = default;
    Viewport(const QRectF &frame, const QSizeF &size);

    // A new frame shows it whole.
    void setFrame(const QRectF &frame);
    QRectF frame() const { return m_frame; }
    // A new size keeps the zoom and the point in the middle.
    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }

    double zoom() const { return m_zoom; }
    // The point at the widget's middle, metres.
    QPointF centre() const { return m_centre; }
    // Pixels per metre.
    double scale() const;
    // Pixels per metre at `zoom`, the centre aside.
    double scaleAt(double zoom) const { return fitScale() * zoom; }
    bool isValid() const { return !m_frame.isEmpty() && !m_size.isEmpty(); }
    bool showsAll() const { return m_zoom <= 1; }

    QPointF toPixels(const QPointF &metres) const;
    QPointF toMetres(const QPointF &pixels) const;
    // Metres to pixels, for a painter.
    QTransform transform() const;
    // The metres the widget shows.
    QRectF visibleMetres() const;

    // Zoom times `factor`, keeping the metres under `pixel` there as far as the limits allow.
    void zoomAround(const QPointF &pixel, double factor);
    // Zoom `zoom` (within the limits) on the point `centre`, as near as the frame allows.
    void zoomOn(const QPointF &centre, double zoom);
    // Moves what is shown by `pixels` (a drag's step: the map follows the pointer).
    void panBy(const QPointF &pixels);
    // The closest view that shows all of `metres` with `marginPixels` around it.
    void fit(const QRectF &metres, double marginPixels);
    void showAll();

    bool operator==(const Viewport &other) const = default;

private:
    double fitScale() const;
    void clamp();

    QRectF m_frame;
    QSizeF m_size;
    double m_zoom = 1;
    QPointF m_centre;
};

} // namespace Map
