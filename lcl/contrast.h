#pragma once

#include <QColor>

// Legibility of a text colour on a background, by the WCAG 2 measure.
namespace Lcl {

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white. 4.5 is the least
// for body text.
double contrastRatio(const QColor &a, const QColor &b);
// Black or white, whichever reads better against `color`.
QColor readableOn(const QColor &color);
// A grey for hints on `background`: plainly dimmer than text, still readable.
QColor hintOn(const QColor &background);

} // namespace Lcl
