#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing {

// The never-answering file system of stalledfs.c, mounted on a folder of the
// test's own while this object lives: `files` files "stalled-N.jpg" whose
// stat and open never answer, and "unread.bmp", which opens but whose reads
// never answer. Ending it fails whatever still waits on it, so no thread of
// the test stays blocked. Where FUSE cannot mount (no libfuse3, no
// /dev/fuse, no right to mount) mounted() is false and whyNot() says why.
class StalledFileSystem {
public:
    explicit StalledFileSystem(int files);
    ~StalledFileSystem();
    StalledFileSystem(const StalledFileSystem&) = delete;
    StalledFileSystem& operator=(const StalledFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    // The mounted folder.
    QString folder() const { return m_dir.path(); }
    QString stalledFile(int n = 0) const;
    QString unreadFile() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace testing
