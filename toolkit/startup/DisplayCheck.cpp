#include "toolkit/startup/DisplayCheck.h"

#include "toolkit/startup/PlatformChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <xcb/xcb.h>

namespace toolkit {

namespace {

bool x11Reachable() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return reachable;
}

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
    if (x11Reachable() || waylandSocketExists())
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("morvane: no display to open: DISPLAY is not set");
    return QStringLiteral("morvane: cannot open display \"%1\"").arg(display);
}

} // namespace toolkit
