#pragma once

class QWidget;

namespace toolkit {

// Lets the desktop minimise `window` (its task-bar entry, window lists,
// shortcuts) although its frame shows no minimise box. A manager that takes
// the functions in _MOTIF_WM_HINTS literally (icewm) refuses every request
// to minimise such a window; under it the window lists minimising among its
// functions, while the frame's decorations stay as the window's flags make
// them. Other managers minimise it anyway and some would draw a box for the
// function, so they are left as they are. Holds every time the window is
// shown; nothing happens off X11.
void allowMinimiseWithoutBox(QWidget& window);

} // namespace toolkit
