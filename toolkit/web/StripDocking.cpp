#include "toolkit/web/StripDocking.h"

#include "toolkit/core/AttachedOnce.h"
#include "toolkit/windows/FrameArrival.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowTie.h"

#include <QWidget>

namespace toolkit {

void dockUnder(QWidget& strip, const QWidget& mainWindow) {
    keepWith(strip, mainWindow);
    // Docked once more when the window manager frames the main window or
    // announces new frame extents for it. The only child of that name is the
    // watch made here.
    attachedOnce<FrameArrival>(strip, QStringLiteral("toolkit::StripFrameArrival"), [&] {
        return new FrameArrival(
            mainWindow, [&strip](const QWidget& main) { dockUnder(strip, main); }, &strip);
    }).follow(mainWindow);

    const QRect outer = outerFrame(mainWindow);
    const QPoint top(strip.x(), outer.top() + outer.height());
    if (strip.pos() != top)
        strip.move(top);
    const QPoint left(outer.left(), strip.y());
    if (strip.pos() != left)
        strip.move(left);
}

} // namespace toolkit
