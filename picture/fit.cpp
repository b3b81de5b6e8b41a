#include "fit.h"

QImage fitInFrame(const QImage &image, QSize frame)
{
    if (image.width() <= frame.width() && image.height() <= frame.height())
        return image;
    // A sliver of a picture keeps at least one pixel across.
    const QSize target = image.size().scaled(frame, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
