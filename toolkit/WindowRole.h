#pragma once

class QWidget;

namespace toolkit {

// How a secondary window shows up on the desktop besides its owner.
enum class Listing {
    Framed, // a window of its own with frame and close box, listed under its owner
    Hidden, // skipped by task bars and pagers as well
};

// Ties `window` to `owner`: the window manager keeps it transient for the
// owner (above it, minimised with it, no task-bar entry of its own) and, for
// Listing::Hidden, it is marked to be skipped by task bars and pagers. Holds
// every time the window is shown, also after its native window has been
// re-created; calling it again only changes the owner or the listing.
void keepWith(QWidget& window, const QWidget& owner, Listing listing);

} // namespace toolkit
