#pragma once

#include "picture/Picture.h"

#include <QFuture>
#include <QString>

namespace toolkit {

// The reads of picture files for the background and the open-picture
// preview, each on a worker of its own (OffThread), with a bound on what a
// file system that never answers can hold: a read that is still under way
// for the same file at the same size is shared, not started again, and no
// more than kMaxReads reads run at once. A read asked for beyond that fails
// at once ("Cannot open file ..."), so that ten cancelled loads of a stalled
// file leave one thread behind, and a new load still gets a thread of its
// own while a few others are stuck.
class PictureReads {
public:
    static constexpr int kMaxReads = 6;

    enum class Files {
        Any,         // reads whatever is named (the loader says what it cannot read)
        RegularOnly, // fails with NotAFile for a name that is not a regular file
    };
    struct NotAFile {};

    // Called on the windows' thread. The future gives the picture or what
    // reading it threw; cancelling it only stops the caller's wait.
    static QFuture<picture::Picture> read(const QString& fileName, int coverSide,
                                          Files files = Files::Any);

    // How many reads are under way.
    static int running();
};

} // namespace toolkit
