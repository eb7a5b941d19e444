/*
 * Provides small blocking helpers over the application's XCB connection. They intern atoms with a
 * cache, read 32-bit properties, find a window's root, detect an EWMH window manager and its name,
 * and send requests to it. Each query is a request followed at once by a wait for its reply. A
 * failed reply becomes an empty or NONE result, so callers test emptiness rather than errors.
 * managerSupports and managerName also log, once per run, which manager runs and what it supports,
 * when info logging of lcWindowManager is on.
 */
#include "toolkit/windows/X11.h"

#include "toolkit/windows/Logging.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <map>

namespace toolkit::x11 {

namespace {

// Returns an empty string when the server gives no reply.
std::string atomName(xcb_connection_t* c, xcb_atom_t a) {
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

// Says once per run which manager runs and what it supports; costs nothing
// while the category is off.
void describeManagerOnce(xcb_connection_t* c, xcb_window_t root) {
    // A single flag for the whole run, so only the first root asked about is described.
    static bool described = false;
    // Tested before any round trip, so with the category off this costs one check per call.
    if (described || !lcWindowManager().isInfoEnabled())
        return;
    described = true;
    const std::string name = managerName(c, root);
    if (name.empty()) {
        qCInfo(lcWindowManager) << "no window manager";
        return;
    }
    const auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    QStringList names;
    for (xcb_atom_t a : supported)
        names << QString::fromStdString(atomName(c, a));
    qCInfo(lcWindowManager).noquote()
        << "window manager" << QString::fromStdString(name) << "supports" << names.join(u' ');
}

} // namespace

// Null without a QGuiApplication or when Qt's platform is not X11; every caller treats null as "do
// nothing".
xcb_connection_t* connection() {
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Opens and closes a separate connection to the default display, so it works before the
// application object exists; xcb_connect returns a connection object even on failure, which must
// still be disconnected.
bool displayReachable() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return reachable;
}

// The transparent comparator lets a const char* be looked up without building a string; failed
// interns are not cached and are retried on the next call.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // Atoms live as long as the display; the program has one connection.
    static std::map<std::string, xcb_atom_t, std::less<>> known;
    if (auto it = known.find(name); it != known.end())
        return it->second;
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    known.emplace(name, reply->atom);
    return reply->atom;
}

// Asks for at most 1024 four-byte units; a missing property, another type or a non-32-bit format
// yields an empty vector. The length is in bytes, so four CARDINALs (16 bytes) give four values.
std::vector<uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                               xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // XCB_WINDOW_NONE when the geometry request fails, for example for a window that no longer
    // exists.
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool managerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t feature) {
    describeManagerOnce(c, root);
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto child = property(c, root, check, XCB_ATOM_WINDOW);
    // The child window must name itself in the same property; otherwise the root's value can be
    // left over from a manager that has exited.
    if (child.empty() || property(c, child.front(), check, XCB_ATOM_WINDOW) != child)
        return false;
    const auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

std::string managerName(xcb_connection_t* c, xcb_window_t root) {
    describeManagerOnce(c, root);
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto child = property(c, root, check, XCB_ATOM_WINDOW);
    if (child.empty())
        return {};
    // Reads at most 64 four-byte units, so at most 256 bytes of the name; an unset or non-8-bit
    // name gives an empty string.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, child.front(), atom(c, "_NET_WM_NAME"),
                                                atom(c, "UTF8_STRING"), 0, 64),
                               nullptr));
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

void askManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5>& data) {
    // Zero-initialised, so fields not set below are zero.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // A client message sent to the root with the substructure masks is how EWMH requests reach the
    // manager.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Flushed at once, because callers such as askFrameExtents poll for the answer right after.
    xcb_flush(c);
}

} // namespace toolkit::x11
