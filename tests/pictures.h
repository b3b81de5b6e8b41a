#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSysInfo>

// A picture with detail everywhere and a diagonal across it, the same for the same size, so that a
// shifted, turned, scaled or smoothed copy cannot pass for it.
QImage patternImage(QSize size, bool grey = false);

// The image in a file format ("jpeg", "png", ...); JPEG at quality 90, progressive if asked.
QByteArray encode(const QImage &image, const char *format = "jpeg", bool progressive = false);

// The JPEG with an APP1 "Exif" segment right after its start marker that holds nothing but an
// orientation tag, written in the given byte order.
QByteArray withOrientation(const QByteArray &jpeg, int orientation, QSysInfo::Endian order = QSysInfo::LittleEndian);

// The image in grey as a GIF (Qt writes none): 128 levels, every code one byte wide.
QByteArray greyGif(const QImage &image);
