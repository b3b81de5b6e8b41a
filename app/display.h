#pragma once

#include <QString>

// Why no window can be shown (no display to connect to), or empty when one can. Checked before Qt
// starts, so that the user reads one clear line instead of a platform plugin's abort.
QString missingDisplay();
