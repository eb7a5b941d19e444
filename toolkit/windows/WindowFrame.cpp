#include "toolkit/windows/WindowFrame.h"

#include "toolkit/windows/Logging.h"
#include "toolkit/windows/X11.h"

#include <QWidget>
#include <QWindow>
#include <chrono>
#include <optional>
#include <thread>

namespace toolkit {

namespace {

// How long a window manager gets to answer a request for frame extents.
constexpr std::chrono::milliseconds kAnswerTime{500};
constexpr std::chrono::milliseconds kPollStep{5};

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window) {
    const auto v = x11::property(c, window, x11::atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    // _NET_FRAME_EXTENTS is left, right, top, bottom.
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// X11 works in device pixels, widgets in device-independent ones.
int toLogical(int value, qreal ratio) {
    return qRound(value / ratio);
}

QMargins toLogical(const QMargins& m, qreal ratio) {
    return QMargins(toLogical(m.left(), ratio), toLogical(m.top(), ratio),
                    toLogical(m.right(), ratio), toLogical(m.bottom(), ratio));
}

} // namespace

QMargins frameExtents(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window.internalWinId())
        return {};
    const auto extents = readExtents(c, xcb_window_t(window.internalWinId()));
    return toLogical(extents.value_or(QMargins()), window.devicePixelRatioF());
}

QMargins askFrameExtents(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return {};
    const auto id = xcb_window_t(window.winId());
    const qreal ratio = window.devicePixelRatioF();
    if (auto known = readExtents(c, id))
        return toLogical(*known, ratio);
    const xcb_window_t root = x11::rootOf(c, id);
    const xcb_atom_t request = x11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !x11::managerSupports(c, root, request))
        return {};

    x11::askManager(c, root, id, request);

    // The answer is a property change; read it straight from the server
    // rather than through events, which the caller may not be dispatching.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto answer = readExtents(c, id)) {
            qCDebug(lcWindowManager) << window.objectName() << "frame extents estimated" << *answer;
            return toLogical(*answer, ratio);
        }
        std::this_thread::sleep_for(kPollStep);
    }
    qCInfo(lcWindowManager) << window.objectName() << "no frame extents estimated within"
                            << kAnswerTime.count() << "ms";
    return {};
}

void placeFrameAt(QWidget& window, const QPoint& topLeft) {
    window.move(topLeft);
    // A window that is created but not yet mapped is placed by its client
    // area unless the position is marked as the frame's.
    QWindow* handle = window.windowHandle();
    if (handle && !window.testAttribute(Qt::WA_Mapped))
        handle->setFramePosition(topLeft);
}

QRect outerFrame(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    const auto id = xcb_window_t(window.internalWinId());
    if (!c || !id || !window.isWindow())
        return window.frameGeometry();
    const xcb_window_t root = x11::rootOf(c, id);
    x11::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    x11::Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!tree || !at)
        return window.frameGeometry();
    const qreal ratio = window.devicePixelRatioF();
    const QPoint client(toLogical(at->dst_x, ratio), toLogical(at->dst_y, ratio));
    // Until the manager has put its frame around the window, the window sits
    // where the frame's top-left corner will be (NorthWest gravity, see
    // placeFrameAt) and the frame's size comes from the manager's estimate.
    const bool framed = tree->parent != root;
    const QMargins frame = framed ? frameExtents(window) : askFrameExtents(window);
    const QPoint topLeft = framed ? client - QPoint(frame.left(), frame.top()) : client;
    qCDebug(lcWindowManager) << window.objectName() << (framed ? "framed" : "not framed yet")
                             << "frame" << frame << "at" << topLeft;
    return QRect(topLeft, window.size().grownBy(frame));
}

} // namespace toolkit
