#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace Lcl {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, 0 (black) to 1 (white).
double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &color)
{
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(color, black) >= contrastRatio(color, white) ? black : white;
}

QColor hintOn(const QColor &background)
{
    return readableOn(background) == QColor(Qt::black) ? QColor(0x60, 0x60, 0x60) : QColor(0xa8, 0xa8, 0xa8);
}

} // namespace Lcl
