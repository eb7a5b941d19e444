#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace toolkit {

// While it lives, swallows the user's input (keys, clicks, wheel, shortcuts,
// context menus, drops) to every window but one, and a modal box opened
// meanwhile: the windows still repaint, and the window manager's requests (a
// ping, the close box) still go through.
class InputBlock : public QObject {
    Q_OBJECT
public:
    // `allowed` gives the window that still takes input (or null: none).
    explicit InputBlock(std::function<QWidget*()> allowed);
    ~InputBlock() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QWidget*()> m_allowed;
};

} // namespace toolkit
