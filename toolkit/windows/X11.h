#pragma once

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace toolkit::x11 {

// The X11 connection the application runs on; null on any other platform
// (offscreen, Wayland).
xcb_connection_t* connection();

xcb_atom_t atom(xcb_connection_t* c, const char* name);

// A 32-bit property of `type` as a list of values; empty when it is absent.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type);

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window);

// Whether a running window manager (one whose _NET_SUPPORTING_WM_CHECK window
// still exists) lists `feature` in _NET_SUPPORTED.
bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t feature);

} // namespace toolkit::x11
