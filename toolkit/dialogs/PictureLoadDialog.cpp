#include "toolkit/dialogs/PictureLoadDialog.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/InputBlock.h"
#include "toolkit/dialogs/PictureReads.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <memory>

namespace toolkit {

namespace {

// A load that takes longer than this shows its progress dialog.
constexpr int kShowAfterMs = 500;

QString title() {
    if (auto* app = Application::instance())
        return app->title();
    return QCoreApplication::applicationName();
}

} // namespace

std::optional<picture::Picture> PictureLoadDialog::load(const QString& fileName, QWidget* parent) {
    // A load that is cancelled, or outlives the program, goes on for nobody;
    // a load of the same file asked again meanwhile joins it.
    const QFuture<picture::Picture> read =
        PictureReads::read(fileName, picture::kCoverSide, PictureReads::Files::Any);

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
    QFutureWatcher<picture::Picture> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(read);
    // Closing the main window or an ending signal quits every loop: this one
    // returns with the load unfinished.
    if (!read.isFinished())
        loop.exec();
    dialog.reset();
    if (cancelled || !read.isFinished())
        return std::nullopt;
    return read.result(); // throws what loading threw
}

} // namespace toolkit
