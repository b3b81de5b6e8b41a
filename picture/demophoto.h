#pragma once

#include <QByteArray>
#include <QString>

// A painted demo photo carries this text in a JPEG comment segment (COM), the first segment after
// the start of image: what replaces a demo photo may tell it from a photo of the player's own.
inline constexpr char DemoPhotoMark[] = "Tourelix demo photo";

// `jpeg` with the demo mark inserted right after its start of image; `jpeg` unchanged when it does
// not begin as a JPEG.
QByteArray markDemoPhoto(const QByteArray &jpeg);

// Whether the file at `path` is a demo photo: its first few KiB, read as a regular file, hold the
// mark among the segments before the image data. Anything unreadable is no demo photo.
bool isDemoPhoto(const QString &path);
