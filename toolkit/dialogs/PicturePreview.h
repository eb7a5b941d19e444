#pragma once

#include "picture/Picture.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QTimer;

namespace toolkit {

// The preview pane of the open-picture dialog: the picture fitted into the
// pane and its pixel size, or why it cannot be shown. The file is read and
// decoded at the pane's size on a thread of its own, so moving through a
// folder of large photographs never holds the dialog; a newer file supersedes
// an older one, whose result is dropped.
class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    ~PicturePreview() override;

    // Clears the pane and starts showing `fileName` (nothing for an empty name).
    void showFile(const QString& fileName);

    QLabel* imageLabel() const { return m_image; }
    QLabel* sizeLabel() const { return m_size; }
    // The file the pane shows, or is reading; empty when it shows nothing.
    QString fileName() const { return m_wanted; }

signals:
    // The pane shows `fileName` (or why it cannot).
    void shown(const QString& fileName);

private:
    void start();
    void jobFinished();
    void abandonSlowJob();

    QLabel* m_image;
    QLabel* m_size;
    QString m_wanted; // the latest file asked for
    using Watcher = QFutureWatcher<picture::Picture>;
    Watcher* m_job = nullptr; // the one read under way
    QString m_jobFile;        // what it reads
    QElapsedTimer m_jobClock; // since it started
    QTimer* m_slowJob;        // fires when it takes long
};

} // namespace toolkit
