/*
 * Starts the stalled file system's program on a temporary folder and blocks until it reports the
 * mount, its output stays silent for ten seconds, or it exits; each step that cannot go ahead
 * leaves mounted() false with a reason. The destructor ends the program, and the file paths are
 * names inside the mounted folder.
 */
#include "common/StalledFileSystem.h"

#include "common/TestPaths.h"

#include <QFileInfo>

namespace testing {

StalledFileSystem::StalledFileSystem(int files) {
    const QString program = testpaths::stalledFsProgram();
    if (program.isEmpty()) {
        m_whyNot = QStringLiteral("built without libfuse3 (apt-get install libfuse3-dev fuse3)");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = QStringLiteral("no /dev/fuse on this machine");
        return;
    }
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder to mount on");
        return;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The program takes the mount point, then the number of stalled files.
    m_process.start(program, {m_dir.path(), QString::number(files)});
    // It says "mounted" once the kernel has the file system.
    while (m_process.waitForReadyRead(10000)) {
        if (m_process.readAllStandardOutput().contains("mounted")) {
            m_mounted = true;
            return;
        }
    }
    // Reached on silence or exit: the short wait lets the program's error output be complete
    // before it is quoted.
    m_process.waitForFinished(2000);
    m_whyNot = QStringLiteral("FUSE could not mount: %1")
                   .arg(QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed());
}

StalledFileSystem::~StalledFileSystem() {
    // Nothing was started, or it has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // It unmounts (lazily: reads may still be open) and closes its device,
    // which fails every request still pending.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // After kill, waits again so the process is reaped before the folder is removed.
    m_process.waitForFinished(5000);
}

// Names "stalled-N.jpg" whatever n is; it does not check n against the count given.
QString StalledFileSystem::stalledFile(int n) const {
    return m_dir.filePath(QStringLiteral("stalled-%1.jpg").arg(n));
}

QString StalledFileSystem::unreadFile() const {
    return m_dir.filePath(QStringLiteral("unread.bmp"));
}

} // namespace testing
