/*
 * Makes the test's temporary configuration folder, in /dev/shm when that is a writable folder and
 * the temporary folder otherwise, and points XDG_CONFIG_HOME at it.
 */
#include "common/PrivateConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace testing {

namespace {

QString parentFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

} // namespace

PrivateConfigHome::PrivateConfigHome()
    : m_dir(parentFolder() + QStringLiteral("/morvane-test-config-XXXXXX")) {
    // qFatal ends the process, so no test runs against the user's configuration.
    if (!m_dir.isValid())
        qFatal("cannot make a configuration folder: %s", qPrintable(m_dir.errorString()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

} // namespace testing
