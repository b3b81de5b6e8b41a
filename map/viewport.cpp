/*
 * Converts between metres and widget pixels from a frame, a widget size, a centre and a zoom. The
 * scale is not stored but worked out as the fitting scale times the zoom, so a resize keeps the
 * zoom while the pixels per metre change. Changes to the view end in clamp() or showAll(), which
 * keep the zoom and centre within bounds.
 */
#include "viewport.h"

#include <algorithm>

namespace Map {

Viewport::Viewport(const QRectF &frame, const QSizeF &size) : m_size(size)
{
    setFrame(frame);
}

void Viewport::setFrame(const QRectF &frame)
{
    m_frame = frame;
    showAll();
}

void Viewport::setSize(const QSizeF &size)
{
    m_size = size;
    clamp();
}

double Viewport::fitScale() const
{
    // The smaller ratio keeps the whole frame visible: 800 by 600 pixels for 1000 by 1000 metres
    // gives 0.6. The 0 is what callers test before dividing by the scale.
    return isValid() ? std::min(m_size.width() / m_frame.width(), m_size.height() / m_frame.height()) : 0;
}

double Viewport::scale() const
{
    return fitScale() * m_zoom;
}

QPointF Viewport::toPixels(const QPointF &metres) const
{
    const double s = scale();
    return {m_size.width() / 2 + (metres.x() - m_centre.x()) * s,
            m_size.height() / 2 - (metres.y() - m_centre.y()) * s};
}

QPointF Viewport::toMetres(const QPointF &pixels) const
{
    const double s = scale();
    if (s <= 0)
        return m_centre;
    return {m_centre.x() + (pixels.x() - m_size.width() / 2) / s,
            m_centre.y() - (pixels.y() - m_size.height() / 2) / s};
}

QTransform Viewport::transform() const
{
    // y grows north in metres and south on the screen.
    const double s = scale();
    // The same mapping as toPixels(), multiplied out; the two must change together.
    return QTransform(s, 0, 0, -s, m_size.width() / 2 - m_centre.x() * s, m_size.height() / 2 + m_centre.y() * s);
}

QRectF Viewport::visibleMetres() const
{
    const double s = scale();
    if (s <= 0)
        return {};
    const QSizeF extent = m_size / s;
    return {m_centre.x() - extent.width() / 2, m_centre.y() - extent.height() / 2, extent.width(), extent.height()};
}

void Viewport::zoomAround(const QPointF &pixel, double factor)
{
    // Written as a negation so that a NaN factor is refused too.
    if (!isValid() || !(factor > 0))
        return;
    // Read before the zoom changes, since toMetres() uses the current scale. The new centre then
    // puts this point back under the pixel, unless clamp() moves it.
    const QPointF held = toMetres(pixel);
    m_zoom = std::clamp(m_zoom * factor, 1.0, MaxZoom);
    const double s = scale();
    m_centre = {held.x() - (pixel.x() - m_size.width() / 2) / s, held.y() + (pixel.y() - m_size.height() / 2) / s};
    clamp();
}

void Viewport::zoomOn(const QPointF &centre, double zoom)
{
    m_zoom = std::clamp(zoom, 1.0, MaxZoom);
    m_centre = centre;
    clamp();
}

void Viewport::panBy(const QPointF &pixels)
{
    const double s = scale();
    if (s <= 0)
        return;
    // The centre moves against the drag so that the map follows it: at scale 2, 10 pixels right
    // moves the centre 5 metres west, and 10 down moves it 5 north.
    m_centre -= QPointF(pixels.x() / s, -pixels.y() / s);
    clamp();
}

void Viewport::fit(const QRectF &metres, double marginPixels)
{
    if (!isValid())
        return;
    const QSizeF room = m_size - QSizeF(2 * marginPixels, 2 * marginPixels);
    const QRectF shown = metres.normalized();
    // The tighter side decides, and a side of no length sets no limit, so a single point gets
    // MaxZoom. With 400 pixels for 100 metres and a fitting scale of 0.5, the zoom is 8.
    double zoom = MaxZoom;
    if (room.width() > 0 && room.height() > 0 && shown.width() > 0)
        zoom = std::min(zoom, room.width() / shown.width() / fitScale());
    if (room.width() > 0 && room.height() > 0 && shown.height() > 0)
        zoom = std::min(zoom, room.height() / shown.height() / fitScale());
    zoomOn(shown.center(), zoom);
}

void Viewport::showAll()
{
    m_zoom = 1;
    m_centre = m_frame.center();
}

void Viewport::clamp()
{
    m_zoom = std::clamp(m_zoom, 1.0, MaxZoom);
    // The whole frame is one view; closer, the middle stays on the frame, so that zooming in around a point of
    // it holds that point, and a drag shows at most half a widget beyond the frame's edge.
    if (m_zoom <= 1 || m_frame.isEmpty())
        m_centre = m_frame.center();
    else
        m_centre = {std::clamp(m_centre.x(), m_frame.left(), m_frame.right()),
                    std::clamp(m_centre.y(), m_frame.top(), m_frame.bottom())};
}

} // namespace Map
