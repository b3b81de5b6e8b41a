#pragma once

#include <QImage>
#include <QSize>

// The frame a photo is shown in: a photo of at most this size shows whole.
inline constexpr QSize PhotoFrame(400, 300);

// `image` scaled down, smoothly and keeping its proportions, to fit `frame`; never scaled up.
QImage fitInFrame(const QImage &image, QSize frame = PhotoFrame);
