#include "toolkit/dialogs/PicturePreview.h"

#include "toolkit/dialogs/PictureReads.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace toolkit {

namespace {

constexpr int kPaneSide = 160;
// A read that takes longer while a newer file waits is left to finish on its
// own (a slow or stalled file system), and the newer one starts...
constexpr int kAbandonAfterMs = 300;
// ...unless this many such reads are still under way.
constexpr int kMaxAbandoned = 4;
std::atomic<int> abandonedReads{0};

} // namespace

PicturePreview::PicturePreview(QWidget* parent)
    : QWidget(parent)
    , m_image(new QLabel(this))
    , m_size(new QLabel(this))
    , m_slowJob(new QTimer(this)) {
    setObjectName(QStringLiteral("PicturePreview"));
    m_image->setObjectName(QStringLiteral("PreviewImage"));
    m_size->setObjectName(QStringLiteral("PreviewSize"));
    // A screen reader names the picture; the size below it reads as text.
    m_image->setAccessibleName(tr("Preview"));
    m_image->setFixedSize(kPaneSide, kPaneSide);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFrameShape(QFrame::StyledPanel);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_image);
    layout->addWidget(m_size);
    layout->addStretch();
    m_slowJob->setSingleShot(true);
    m_slowJob->setInterval(kAbandonAfterMs);
    connect(m_slowJob, &QTimer::timeout, this, &PicturePreview::abandonSlowJob);
}

PicturePreview::~PicturePreview() = default;

void PicturePreview::showFile(const QString& fileName) {
    m_image->clear();
    m_size->clear();
    m_wanted = fileName;
    if (fileName.isEmpty())
        return;
    if (!m_job)
        start();
    else if (!m_slowJob->isActive())
        abandonSlowJob();
    // Otherwise the newer file starts when the read under way ends.
}

void PicturePreview::start() {
    m_jobFile = m_wanted;
    m_job = new Watcher(this);
    connect(m_job, &Watcher::finished, this, &PicturePreview::jobFinished);
    m_job->setFuture(PictureReads::read(m_wanted, kPaneSide - 4, PictureReads::Files::RegularOnly));
    m_jobClock.start();
    m_slowJob->start();
}

void PicturePreview::abandonSlowJob() {
    if (!m_job || m_jobFile == m_wanted || m_wanted.isEmpty() ||
        abandonedReads.load() >= kMaxAbandoned)
        return;
    // The read goes on for nobody; it is counted until it ends.
    ++abandonedReads;
    Watcher* job = m_job;
    job->disconnect(this);
    job->setParent(nullptr);
    connect(job, &Watcher::finished, job, [job] {
        --abandonedReads;
        job->deleteLater();
    });
    m_job = nullptr;
    start();
}

void PicturePreview::jobFinished() {
    const QFuture<picture::Picture> read = m_job->future();
    const QString file = m_jobFile;
    m_job->deleteLater();
    m_job = nullptr;
    m_slowJob->stop();
    if (file != m_wanted) {
        // A newer file was chosen meanwhile: this result is stale.
        if (!m_wanted.isEmpty())
            start();
        return;
    }
    picture::Picture picture;
    try {
        picture = read.result();
    } catch (const PictureReads::NotAFile&) {
        return; // a folder, or nothing there: the pane stays empty
    } catch (const std::exception& e) {
        m_size->setText(QString::fromUtf8(e.what()));
        emit shown(file);
        return;
    }
    if (!picture.isEmpty()) {
        const QSize size = picture.size();
        QSize fitted = size.scaled(kPaneSide - 4, kPaneSide - 4, Qt::KeepAspectRatio);
        if (picture.kind() == picture::Picture::Kind::Icon)
            fitted = size.boundedTo(fitted);
        QImage canvas(fitted.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        picture.draw(painter, canvas.rect());
        painter.end();
        picture.takeDeferredError(); // the preview reports nothing
        m_image->setPixmap(QPixmap::fromImage(canvas));
        m_size->setText(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()));
    }
    emit shown(file);
}

} // namespace toolkit
