#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace toolkit {

// Lives as a child of the owner: when the owner comes back from being
// minimised, gives the focus back to the window of the program that had it
// before, once the windows tied to the owner are back as well. Managers
// differ there: some activate the tied window they see mapped last, and
// without a manager nobody gives the focus to anything.
class FocusReturn : public QObject {
public:
    // The owner's, made on first use.
    static FocusReturn& of(const QWidget& owner);

    // Told by every tie of the owner; the first of them counts.
    void ownerStateChanged(Qt::WindowState state);

private:
    explicit FocusReturn(const QWidget& owner);

    // The last window of the program that had the focus while the owner was
    // on screen: a manager that passes the focus on to a tied window as it
    // takes the owner off the screen does not count.
    void focusChanged(QWindow* window);
    void giveBack();

    const QWidget& m_owner;
    QPointer<QWindow> m_last;   // had the focus last while the owner was shown
    QPointer<QWindow> m_before; // had it when the owner was minimised
    bool m_away = false;
};

} // namespace toolkit
