#pragma once
#include <QByteArrayView>
#include <QImage>
#include <QSize>
// Paints a castle landscape that depends only on seedName (deterministic across runs and machines).
QImage paintCastleScene(QByteArrayView seedName, QSize size);
