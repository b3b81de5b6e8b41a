#include "display.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A local X display ":N" (or "unix:N") has its socket in /tmp/.X11-unix; a display on another host
// cannot be checked without connecting, so it is left to Qt.
bool localDisplayMissing(const QString &display)
{
    static const QRegularExpression local(QStringLiteral("^(?:unix)?:(\\d+)(?:\\.\\d+)?$"));
    const QRegularExpressionMatch match = local.match(display);
    return match.hasMatch() && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + match.captured(1));
}

} // namespace

QString missingDisplay(const QString &platform, const QString &displayOption)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!platform.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QString display = displayOption.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayOption;
    if (display.isEmpty())
        return QStringLiteral("aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY n'est défini) ; "
                              "lancez le programme dans une session graphique, ou sous xvfb-run.");
    if (localDisplayMissing(display))
        return QStringLiteral("l'affichage %1 n'existe pas (pas de serveur X à cette adresse) ; "
                              "lancez le programme dans une session graphique, ou sous xvfb-run.")
            .arg(display);
    return {};
#else
    Q_UNUSED(platform);
    Q_UNUSED(displayOption);
    return {};
#endif
}

QIcon applicationIcon(const QString &appId)
{
    return QIcon::fromTheme(appId, QIcon(QStringLiteral(":/tourelix/%1.svg").arg(appId)));
}
