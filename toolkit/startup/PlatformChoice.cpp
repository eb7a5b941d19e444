/*
 * Asks Qt for X11 first, with Wayland as the fallback, unless QT_QPA_PLATFORM already names a
 * platform, and logs which case applied.
 */
#include "toolkit/startup/PlatformChoice.h"

#include "toolkit/startup/Logging.h"

#include <QtGlobal>

namespace toolkit {

QByteArray platformToRequest(const QByteArray& qtQpaPlatform) {
    // A value of only whitespace counts as unset, so "  " still gets the X11-first list.
    if (!qtQpaPlatform.trimmed().isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

void requestPlatform() {
    const QByteArray platform = platformToRequest(qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    qCDebug(lcStartup) << "platform plug-in" << qgetenv("QT_QPA_PLATFORM")
                       << (platform.isEmpty() ? "(the user's choice)" : "(asked for)");
}

} // namespace toolkit
