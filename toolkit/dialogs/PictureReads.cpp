#include "toolkit/dialogs/PictureReads.h"

#include "picture/Error.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/dialogs/PictureSource.h"

#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <atomic>
#include <memory>

namespace toolkit {

namespace {

struct Key {
    QString fileName;
    int coverSide;
    PictureReads::Files files;
    friend bool operator==(const Key&, const Key&) = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.fileName, key.coverSide, int(key.files));
}

// What each read under way gives, by what it reads. Touched on the windows'
// thread only; the reads themselves count down `reading` when they end.
struct Reads {
    QHash<Key, QFuture<picture::Picture>> underWay;
    std::shared_ptr<std::atomic<int>> reading = std::make_shared<std::atomic<int>>(0);

    void forgetFinished() {
        underWay.removeIf([](const auto& entry) { return entry.value().isFinished(); });
    }
};

Reads& reads() {
    static Reads all;
    return all;
}

} // namespace

QFuture<picture::Picture> PictureReads::read(const QString& fileName, int coverSide, Files files) {
    Reads& all = reads();
    all.forgetFinished();
    const Key key{fileName, coverSide, files};
    if (const auto found = all.underWay.constFind(key); found != all.underWay.cend())
        return *found; // the same read is under way (or stuck): share it
    if (all.reading->load() >= kMaxReads) {
        QPromise<picture::Picture> refused;
        refused.start();
        refused.setException(std::make_exception_ptr(
            picture::Error(QStringLiteral("Cannot open file %1").arg(fileName))));
        refused.finish();
        return refused.future();
    }
    ++*all.reading;
    // Counted down when the work's captures go: after the read, on its own
    // thread, or at once when no thread could be had.
    std::shared_ptr<void> counted(nullptr, [reading = all.reading](void*) { --*reading; });
    QFuture<picture::Picture> future =
        OffThread::run([read = PictureSource::load(), fileName, coverSide, files, counted] {
            if (files == Files::RegularOnly && !QFileInfo(fileName).isFile())
                throw NotAFile();
            return read(fileName, coverSide);
        });
    all.underWay.insert(key, future);
    return future;
}

int PictureReads::running() {
    return reads().reading->load();
}

} // namespace toolkit
