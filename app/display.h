#pragma once

#include <QIcon>
#include <QString>

// Why no window can be shown (no display to connect to), or empty when one can. Checked before Qt
// starts, so that the user reads one clear line instead of a platform plugin's abort. `platform` and
// `display`: Qt's -platform and -display options when given, which Qt prefers to the environment.
QString missingDisplay(const QString &platform = {}, const QString &display = {});

// The window's icon: the theme's icon named `appId` as installed with the launcher, else the one built
// into the program, so that a window started from a build folder has it too.
QIcon applicationIcon(const QString &appId);
