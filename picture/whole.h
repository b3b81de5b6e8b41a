#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Qt's GIF, PNG and WebP readers show a file cut short as far as it goes (the rest black or grey) and
// call it read. A picture is only taken whole: its structure is walked to its end first.

// Why the picture of `format` on `device` (read from its current position) is not whole: cut short
// before its end, or a block that cannot be; empty when it is whole, or when the format has no
// walker here (JPEG has its own checks). Reads the file once, a few bytes at a time, seeking over
// the data.
QString notWholeReason(QIODevice &device, const QByteArray &format);
