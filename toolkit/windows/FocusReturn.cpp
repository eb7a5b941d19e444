/*
 * Keeps, for one owner widget, the last window of the program that had the focus while the owner
 * was exposed. It freezes that window when a tie reports the owner minimised, and on the first
 * report of any other state it queues a step that activates the frozen window, or the owner when
 * that window is gone or hidden. It is made once per owner through `of`, and `ownerStateChanged`
 * must be fed by the ties.
 */
#include "toolkit/windows/FocusReturn.h"

#include "toolkit/core/AttachedOnce.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace toolkit {

FocusReturn::FocusReturn(const QWidget& owner)
    // Only its lifetime is tied to the owner.
    : QObject(const_cast<QWidget*>(&owner))
    , m_owner(owner)
    , m_last(QGuiApplication::focusWindow()) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusReturn::focusChanged);
}

FocusReturn& FocusReturn::of(const QWidget& owner) {
    return attachedOnce<FocusReturn>(const_cast<QWidget&>(owner),
                                     QStringLiteral("toolkit::FocusReturn"),
                                     [&owner] { return new FocusReturn(owner); });
}

void FocusReturn::ownerStateChanged(Qt::WindowState state) {
    // Several ties report the same minimising: `m_away` keeps the first snapshot, and later
    // reports change nothing until a report of another state arrives.
    if (state == Qt::WindowMinimized) {
        if (!m_away) {
            m_away = true;
            m_before = m_last;
        }
    } else if (m_away) {
        m_away = false;
        // After the ties have shown their windows again.
        QMetaObject::invokeMethod(this, &FocusReturn::giveBack, Qt::QueuedConnection);
    }
}

void FocusReturn::focusChanged(QWindow* window) {
    const QWindow* owner = m_owner.windowHandle();
    if (window && owner && owner->isExposed())
        m_last = window;
}

void FocusReturn::giveBack() {
    QWindow* window = m_before;
    // A window that is gone or hidden falls back to the owner; nothing is activated while the
    // chosen window is minimised.
    if (!window || !window->isVisible())
        window = m_owner.windowHandle();
    if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
        window->requestActivate();
}

} // namespace toolkit
