#pragma once

#include <QByteArray>

namespace toolkit {

// The Qt platform to ask for, given what QT_QPA_PLATFORM holds: nothing when
// it names one already (the tests run offscreen); otherwise X11 first, also
// under a Wayland session (through XWayland), since only there can windows
// place themselves, which the main window and the docked strip rely on. A
// desktop without any X server falls back to Wayland.
QByteArray platformToRequest(const QByteArray& qtQpaPlatform);

// Makes that request for this process; call it before the application object
// exists.
void requestPlatform();

} // namespace toolkit
