// Plays a window manager's part in minimising and restoring one window, for
// the end-to-end tests on a display without a manager:
//   x11_wm_state iconic WINDOW   unmaps the window and sets WM_STATE Iconic
//   x11_wm_state normal WINDOW   maps it again and sets WM_STATE Normal
// (ICCCM 4.1.3.1: the manager owns WM_STATE and does the (un)mapping). The
// window is given in decimal or as 0x... hexadecimal. Exit code 0 on
// success, 2 on bad arguments, 1 when the display cannot be reached.
// Links no Qt: of the program's X11 helpers it takes the reply holder only.
#include "toolkit/windows/X11.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr uint32_t kNormalState = 1;
constexpr uint32_t kIconicState = 3;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const toolkit::x11::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

int usage() {
    std::fputs("usage: x11_wm_state iconic|normal WINDOW\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return usage();
    const std::string_view action = argv[1];
    if (action != "iconic" && action != "normal")
        return usage();
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[2], &end, 0);
    if (!end || *end || id == 0 || id > UINT32_MAX)
        return usage();
    const auto window = xcb_window_t(id);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("x11_wm_state: cannot open the display\n", stderr);
        xcb_disconnect(c);
        return 1;
    }
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    const bool iconic = action == "iconic";
    const uint32_t state[] = {iconic ? kIconicState : kNormalState, XCB_WINDOW_NONE};
    if (iconic)
        xcb_unmap_window(c, window);
    else
        xcb_map_window(c, window);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
    // A round trip, so that the requests have reached the server.
    toolkit::x11::Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return 0;
}
