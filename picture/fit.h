#pragma once

#include <QImage>
#include <QSize>

// The frame a photo is shown in: a photo of at most this size shows whole.
inline constexpr QSize PhotoFrame(400, 300);
// The frame of a photo's double-size file, for screens of twice the density.
inline constexpr QSize DoublePhotoFrame = PhotoFrame * 2;

// Whether a picture of `doubled` size is twice one of `size`, give or take the pixel a halving rounds.
bool isDoubleOf(QSize doubled, QSize size);

// The size fitInFrame gives a picture of `size`.
QSize fittedSize(QSize size, QSize frame = PhotoFrame);

// `image` scaled down, smoothly and keeping its proportions, to fit `frame`; never scaled up.
QImage fitInFrame(const QImage &image, QSize frame = PhotoFrame);
