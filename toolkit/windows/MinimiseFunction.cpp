#include "toolkit/windows/MinimiseFunction.h"

#include "toolkit/core/AttachedOnce.h"
#include "toolkit/windows/Logging.h"
#include "toolkit/windows/X11.h"

#include <QEvent>
#include <QWidget>

namespace toolkit {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kFunctionAll = 1u << 0;
constexpr uint32_t kFunctionMinimise = 1u << 3;
constexpr std::size_t kHintsLength = 5;

// Whether the manager refuses to minimise a window whose functions leave
// minimising out. Of the managers tried, icewm does (and draws no box for
// the function when it reads it with the window's first hints); openbox
// and xfwm4 minimise such a window all the same, and xfwm4 would draw a
// minimise box for the function.
bool managerNeedsTheFunction(xcb_connection_t* c, xcb_window_t root) {
    return x11::managerName(c, root).starts_with("IceWM");
}

// Adds the minimise function to the hints Qt wrote for the window's flags.
// Only a list of allowed functions needs it: without one, or with the
// "all but" form, minimising is allowed already.
void addMinimiseFunction(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window.internalWinId())
        return;
    const auto id = xcb_window_t(window.internalWinId());
    if (!managerNeedsTheFunction(c, x11::rootOf(c, id)))
        return;
    const xcb_atom_t name = x11::atom(c, "_MOTIF_WM_HINTS");
    auto hints = x11::property(c, id, name, name);
    if (hints.size() < kHintsLength || !(hints[0] & kHintsFunctions) ||
        (hints[1] & (kFunctionAll | kFunctionMinimise)))
        return;
    hints[1] |= kFunctionMinimise;
    qCDebug(lcWindowManager) << window.objectName() << "minimise function added";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, name, 32, uint32_t(hints.size()),
                        hints.data());
    xcb_flush(c);
}

// Lives as a child of the window. Qt writes the hints when it makes the
// native window and sends Show before it asks for the map, so the manager
// reads the function with the window's first hints.
class MinimiseFunction : public QObject {
public:
    explicit MinimiseFunction(QWidget& window)
        : QObject(&window) {
        setObjectName(QStringLiteral("toolkit::MinimiseFunction"));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous())
            addMinimiseFunction(*static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void allowMinimiseWithoutBox(QWidget& window) {
    attachedOnce<MinimiseFunction>(window, QStringLiteral("toolkit::MinimiseFunction"),
                                   [&window] { return new MinimiseFunction(window); });
}

} // namespace toolkit
