#pragma once

#include <QString>

// "Impossible de charger la photo « path » : reason", the message of every photo that fails to load.
QString photoLoadError(const QString &path, const QString &reason);
