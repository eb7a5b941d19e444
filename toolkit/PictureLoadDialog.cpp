#include "toolkit/PictureLoadDialog.h"

#include "toolkit/Application.h"
#include "toolkit/BackgroundJob.h"
#include "toolkit/PictureSource.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace toolkit {

namespace {

// A load that takes longer than this shows its progress dialog.
constexpr int kShowAfterMs = 500;

// Swallows the user's input to every window but the progress dialog (and a
// modal box opened meanwhile) while a load runs. Painting and the window
// manager's requests (a ping, the close box) go through.
class InputBlock : public QObject {
public:
    // `allowed` gives the window that still takes input (or null).
    explicit InputBlock(std::function<QWidget*()> allowed)
        : m_allowed(std::move(allowed)) {
        qApp->installEventFilter(this);
    }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
        case QEvent::DragEnter:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        // Window-level events reach the widgets afterwards.
        if (watched->isWindowType())
            return false;
        // A shortcut's or an action's own widget decides for it.
        QObject* owner = watched;
        while (owner && !owner->isWidgetType())
            owner = owner->parent();
        auto* widget = static_cast<QWidget*>(owner);
        if (!widget)
            return true;
        // A message box that a timer opens meanwhile takes its input too.
        QWidget* allowed = m_allowed();
        QWidget* window = widget->window();
        return window != allowed && window != QApplication::activeModalWidget();
    }

private:
    std::function<QWidget*()> m_allowed;
};

QString title() {
    if (auto* app = Application::instance())
        return app->title();
    return QCoreApplication::applicationName();
}

} // namespace

std::optional<picture::Picture> PictureLoadDialog::load(const QString& fileName, QWidget* parent) {
    // The result lives as long as either side needs it: a load that is
    // cancelled or outlives the program writes it for nobody.
    auto result = std::make_shared<picture::Picture>();
    BackgroundJob job([result, read = PictureSource::load(), fileName] {
        *result = read(fileName, picture::kCoverSide);
    });

    // The dialog is made only for a load that takes long.
    std::unique_ptr<QProgressDialog> dialog;
    const InputBlock block([&dialog] { return static_cast<QWidget*>(dialog.get()); });
    QEventLoop loop;
    bool cancelled = false;
    const auto cancel = [&] {
        cancelled = true;
        loop.quit();
    };
    QTimer::singleShot(kShowAfterMs, &loop, [&] {
        dialog = std::make_unique<QProgressDialog>(parent);
        dialog->setObjectName(QStringLiteral("PictureLoadDialog"));
        dialog->setWindowTitle(title());
        dialog->setLabelText(QStringLiteral("正在读取图片..."));
        dialog->setCancelButtonText(QStringLiteral("取消"));
        dialog->setRange(0, 0); // no measure of how far a load is
        dialog->setAutoReset(false);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop, cancel);
        QObject::connect(dialog.get(), &QDialog::rejected, &loop, cancel);
        dialog->show();
    });
    QObject::connect(&job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    // Closing the main window or an ending signal quits every loop: this one
    // returns with the load unfinished.
    if (!job.isFinished())
        loop.exec();
    dialog.reset();
    if (cancelled || !job.isFinished())
        return std::nullopt;
    if (const std::exception_ptr error = job.error())
        std::rethrow_exception(error);
    return *result;
}

} // namespace toolkit
