#include "startup.h"

#include <QtGlobal>

QString missingDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini) ; "
                          "lancez le programme dans une session graphique, ou sous xvfb-run.");
#else
    return {};
#endif
}
