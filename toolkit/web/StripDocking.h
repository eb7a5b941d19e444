#pragma once

class QWidget;

namespace toolkit {

// Docks the strip under the main window: its top edge at the bottom of the
// main window's outer frame (title bar and border included), then its left
// edge at the frame's left. No clamping to the screen; a hidden strip is
// moved and stays hidden. Before the main window is first on screen the
// frame is the one the window manager will put around it.
//
// The docked strip belongs to the main window: transient for it, borderless
// of its own kind, and skipped by task bars and pagers. When the window
// manager announces the main window's frame after the first dock, the strip
// is docked once more; nothing else moves it.
//
// The strip never covers the main window: where the manager puts it anywhere
// but where it was docked and over the main window (mutter pushes a window
// back onto the screen, and so over the bottom of a main window low on the
// screen), it is hidden, and shown again by the first docking whose place
// lies wholly on the screen.
void dockUnder(QWidget& strip, const QWidget& mainWindow);

} // namespace toolkit
