#pragma once

#include <QTemporaryDir>

namespace testing {

// Points XDG_CONFIG_HOME at a folder of the test's own for as long as it
// lives: Qt's dialogs keep their state there (QtProject.conf), so a test
// neither reads nor rewrites the user's. The folder is in memory (/dev/shm)
// where there is one: the synced writes Qt makes there on closing a file
// dialog then never wait on a disk busy with other work.
class PrivateConfigHome {
public:
    PrivateConfigHome();

private:
    QTemporaryDir m_dir;
};

} // namespace testing
