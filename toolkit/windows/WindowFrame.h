#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace toolkit {

// The frame a window manager puts around a top-level window, and placing a
// window by that frame. Off X11, or without a window manager, a window has
// no frame and its outer rectangle is its own.

// The frame's widths (left, top, right, bottom) as the manager announces them
// in _NET_FRAME_EXTENTS; null while it has announced none.
QMargins frameExtents(const QWidget& window);

// The same, asking the manager for its estimate (_NET_REQUEST_FRAME_EXTENTS)
// when the window has none yet, which is the case before it is first mapped.
// Waits a moment for the answer; returns at once without a manager.
QMargins askFrameExtents(const QWidget& window);

// Moves the window so that the top-left corner of its outer frame lands at
// `topLeft`, also when the window is created but not yet on screen: the
// manager is told that the position is the frame's (NorthWest gravity), so
// the place holds before the frame's size is known.
void placeFrameAt(QWidget& window, const QPoint& topLeft);

// The window's outer rectangle, frame included, as it is on screen or, for a
// window not yet mapped, as it will be once the manager has framed it.
QRect outerFrame(const QWidget& window);

} // namespace toolkit
