#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace toolkit::x11 {

// A reply from the X server, freed with the C library's free() as xcb wants.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The X11 connection the application runs on; null on any other platform
// (offscreen, Wayland).
xcb_connection_t* connection();

// Whether the X display that DISPLAY names takes a connection; opens one of
// its own, so it works before the application object exists.
bool displayReachable();

xcb_atom_t atom(xcb_connection_t* c, const char* name);

// A 32-bit property of `type` as a list of values; empty when it is absent.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type);

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window);

// Whether a running window manager (one whose _NET_SUPPORTING_WM_CHECK window
// still exists) lists `feature` in _NET_SUPPORTED.
bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t feature);

// The running manager's name (_NET_WM_NAME of its check window); empty
// without a manager.
std::string managerName(xcb_connection_t* c, xcb_window_t root);

// Sends the root window a client message of `type` about `window`, the way
// a client asks the window manager for something (EWMH), and flushes it.
void askManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5>& data = {});

} // namespace toolkit::x11
