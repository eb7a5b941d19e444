#include "toolkit/startup/PlatformChoice.h"

#include <QtGlobal>

namespace toolkit {

QByteArray platformToRequest(const QByteArray& qtQpaPlatform) {
    if (!qtQpaPlatform.trimmed().isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

void requestPlatform() {
    const QByteArray platform = platformToRequest(qgetenv("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace toolkit
