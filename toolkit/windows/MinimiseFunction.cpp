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

// Whether the manager would draw a minimise box on the frame for the
// function. xfwm4 does: it takes its buttons from the function list. It also
// minimises a window whose list leaves minimising out, so it is left as Qt
// made it. Every other manager gets the function: icewm and mutter refuse to
// minimise a window without it (mutter ignores the task bar's request and
// its own shortcut). icewm draws no box for it, reading it with the window's
// first hints and keeping to the decorations. mutter draws the buttons of the
// desktop's layout that the window's functions allow: GNOME's layout has a
// close box only, but a layout with a minimise box (Ubuntu's) shows one, the
// price of a program that minimises at all there. openbox and KWin take no
// notice of the function either way (KWin's frame has its minimise box
// whatever the list says).
bool managerDrawsABoxForTheFunction(xcb_connection_t* c, xcb_window_t root) {
    return x11::managerName(c, root).starts_with("Xfwm4");
}

// Adds the minimise function to the hints Qt wrote for the window's flags.
// Only a list of allowed functions needs it: without one, or with the
// "all but" form, minimising is allowed already.
void addMinimiseFunction(const QWidget& window) {
    xcb_connection_t* c = x11::connection();
    if (!c || !window.internalWinId())
        return;
    const auto id = xcb_window_t(window.internalWinId());
    if (managerDrawsABoxForTheFunction(c, x11::rootOf(c, id)))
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
