#pragma once

#include <QImage>
#include <QSize>

// The frame a photo is shown in: a photo of at most this size shows whole.
inline constexpr QSize PhotoFrame(400, 300);

// The size fitInFrame gives a picture of `size`.
QSize fittedSize(QSize size, QSize frame = PhotoFrame);

// `image` scaled down, smoothly and keeping its proportions, to fit `frame`; never scaled up.
QImage fitInFrame(const QImage &image, QSize frame = PhotoFrame);
