#pragma once

class QWidget;

namespace toolkit {

// Lets the desktop minimise `window` (its task-bar entry, window lists,
// shortcuts) although its frame shows no minimise box. Managers that take the
// functions in _MOTIF_WM_HINTS literally (icewm, mutter) refuse every request
// to minimise a window whose list leaves minimising out; the window lists it
// among its functions, while the frame's decorations stay as the window's
// flags make them. A manager that would draw a box for the function (xfwm4)
// is left as it is: it minimises such a window anyway. Holds every time the
// window is shown; nothing happens off X11.
void allowMinimiseWithoutBox(QWidget& window);

} // namespace toolkit
