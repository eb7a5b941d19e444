#pragma once

#include <functional>

class QWidget;

namespace toolkit {

// Calls `then` once, from the event loop, right after `window` has first been
// drawn on screen (its first expose has been painted). Work that must not
// delay the window's first appearance waits for it. Nothing is called when
// the window goes first.
void afterFirstFrame(QWidget& window, std::function<void()> then);

} // namespace toolkit
