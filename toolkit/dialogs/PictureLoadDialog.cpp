#include "toolkit/dialogs/PictureLoadDialog.h"

#include "toolkit/core/Application.h"
#include "toolkit/core/BackgroundJob.h"
#include "toolkit/core/InputBlock.h"
#include "toolkit/dialogs/PictureSource.h"

#include <QEventLoop>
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
