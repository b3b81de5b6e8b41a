/*
 * Computes the size at which a picture fits a frame, and scales it down to that.
 */
#include "fit.h"

QSize fittedSize(QSize size, QSize frame)
{
    if (size.width() <= frame.width() && size.height() <= frame.height())
        return size;
    // A sliver of a picture keeps at least one pixel across.
    return size.scaled(frame, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage fitInFrame(const QImage &image, QSize frame)
{
    const QSize target = fittedSize(image.size(), frame);
    if (target == image.size())
        return image;
    // The target already has the proportions; keeping them again could turn 400×1 back into 400×0.
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool isDoubleOf(QSize doubled, QSize size)
{
    // For 400×300, 801×599 passes and 802×600 does not.
    return qAbs(doubled.width() - 2 * size.width()) <= 1 && qAbs(doubled.height() - 2 * size.height()) <= 1;
}
