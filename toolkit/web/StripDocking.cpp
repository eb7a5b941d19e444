#include "toolkit/web/StripDocking.h"

#include "toolkit/core/AttachedOnce.h"
#include "toolkit/web/Logging.h"
#include "toolkit/windows/FrameArrival.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowTie.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace toolkit {

namespace {

// The rows or columns two rectangles may share and still count as side by
// side: a frame measured at a fractional scale rounds by one pixel.
constexpr int kTouch = 1;

bool covers(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.width() > kTouch && common.height() > kTouch;
}

// Lives as a child of the strip: keeps it off the main window's face. Some
// managers (mutter) will not leave a window partly off the screen and push
// it back, which for a strip under a main window low on the screen means
// over the bottom of the design. A strip the manager puts anywhere but where
// it was docked, over the main window, is hidden; a later docking shows it
// again once its place lies wholly on the screen, where no manager moves it.
class StripCover : public QObject {
public:
    StripCover(QWidget& strip, const QWidget& mainWindow)
        : QObject(&strip)
        , m_strip(strip)
        , m_main(&mainWindow) {
        strip.installEventFilter(this);
    }

    // The strip is docked at `at` under `mainWindow` from now on.
    void aim(const QWidget& mainWindow, const QPoint& at) {
        m_main = &mainWindow;
        m_docked = at;
    }

    // Once docked: a strip hidden here shows again where it fits.
    void docked() {
        if (!m_parked || !m_main)
            return;
        const QScreen* screen = m_main->screen();
        if (!screen || !screen->availableGeometry().contains(QRect(m_docked, m_strip.size())))
            return;
        m_parked = false;
        qCDebug(lcStrip) << "strip shown again at" << m_docked;
        m_strip.show();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // The manager's placement comes back as a move from the window system;
        // the program's own moves are not spontaneous.
        if (event->type() == QEvent::Move && event->spontaneous() && m_strip.isVisible() &&
            m_main && m_strip.pos() != m_docked &&
            covers(m_strip.geometry(), outerFrame(*m_main))) {
            qCDebug(lcStrip) << "the window manager put the strip at" << m_strip.pos()
                             << "over the main window, not at" << m_docked
                             << ": hidden until it docks where it fits";
            m_parked = true;
            // Not while Qt is still delivering the move.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_parked)
                        m_strip.hide();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& m_strip;
    QPointer<const QWidget> m_main;
    QPoint m_docked;
    bool m_parked = false; // hidden by this, to show again
};

} // namespace

void dockUnder(QWidget& strip, const QWidget& mainWindow) {
    keepWith(strip, mainWindow);
    // Docked once more when the window manager frames the main window or
    // announces new frame extents for it. The only child of that name is the
    // watch made here.
    attachedOnce<FrameArrival>(strip, QStringLiteral("toolkit::StripFrameArrival"), [&] {
        return new FrameArrival(
            mainWindow, [&strip](const QWidget& main) { dockUnder(strip, main); }, &strip);
    }).follow(mainWindow);
    auto& cover = attachedOnce<StripCover>(strip, QStringLiteral("toolkit::StripCover"),
                                           [&] { return new StripCover(strip, mainWindow); });

    const QRect outer = outerFrame(mainWindow);
    cover.aim(mainWindow, QPoint(outer.left(), outer.top() + outer.height()));
    const QPoint top(strip.x(), outer.top() + outer.height());
    if (strip.pos() != top)
        strip.move(top);
    const QPoint left(outer.left(), strip.y());
    if (strip.pos() != left)
        strip.move(left);
    cover.docked();
}

} // namespace toolkit
