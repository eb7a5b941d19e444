#include "toolkit/startup/DisplayCheck.h"

#include "toolkit/startup/Logging.h"
#include "toolkit/startup/PlatformChoice.h"
#include "toolkit/windows/X11.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace toolkit {

namespace {

// A Wayland compositor's socket where Qt's Wayland platform looks for it.
bool waylandSocketExists() {
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (QDir::isRelativePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = runtime + QLatin1Char('/') + name;
    }
    return QFileInfo(name).exists();
}

} // namespace

QString displayProblem() {
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    // Only the platforms this program asks for itself: a user's choice
    // (offscreen, vnc, ...) is Qt's to check.
    if (requested != platformToRequest({}))
        return {};
    const bool x11 = x11::displayReachable();
    const bool wayland = !x11 && waylandSocketExists();
    qCDebug(lcStartup) << "display: X11" << x11 << "Wayland" << wayland;
    if (x11 || wayland)
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("morvane: no display to open: DISPLAY is not set");
    return QStringLiteral("morvane: cannot open display \"%1\"").arg(display);
}

} // namespace toolkit
