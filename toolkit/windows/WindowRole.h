#pragma once

class QWidget;

namespace toolkit {

// How a secondary window shows up on the desktop besides its owner. Its frame
// and buttons are its own business (window flags); this is only about lists.
enum class Listing {
    Framed, // left to the manager: some list transient windows under their own entry
    Hidden, // never listed: skipped by task bars and pagers
};

// Ties `window` to `owner`:
// - the window manager keeps it transient for the owner (above it, no
//   task-bar entry of its own where managers list only main windows) and,
//   for Listing::Hidden, it is marked to be skipped by task bars and pagers;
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
// been re-created; calling it again only changes the owner or the listing.
void keepWith(QWidget& window, const QWidget& owner, Listing listing);

} // namespace toolkit
