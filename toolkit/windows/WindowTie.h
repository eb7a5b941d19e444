#pragma once

class QWidget;

namespace toolkit {

// Ties `window` to `owner`:
// - the window manager keeps it transient for the owner (above it, no
//   task-bar entry of its own where managers list only main windows) and
//   it is marked to be skipped by task bars and pagers; its frame and buttons
//   stay its own business (window flags);
// - it is minimised with the owner: when the owner is minimised the window is
//   hidden if it is shown, and when the owner comes back so does the window,
//   unless the program closed it meanwhile. A window shown while its owner
//   is minimised waits for the owner in the same way. This does not rely on
//   the manager: openbox, for one, leaves a splash window on the desktop
//   when its owner is minimised;
// - when the owner comes back, the window of the program that had the focus
//   before the minimise has it again (the owner, where that window stays
//   hidden), so that typed keys go where they went before. A window brought
//   back with its owner is shown without asking for the focus, which some
//   managers (icewm, xfwm4) would otherwise give it.
// Holds every time the window is shown, also after its native window has
// been re-created; calling it again only changes the owner.
void keepWith(QWidget& window, const QWidget& owner);

} // namespace toolkit
