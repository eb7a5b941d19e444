#pragma once

// Loads one picture file in a child process of its own and reports how long it
// took, what it said and how much the child's peak memory grew while loading.
// The child is the calling executable itself, started with kDecodeProbeFlag;
// its main() hands such a run to decodeProbeChild().
#include "picture/PictureLoader.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace probe {

inline constexpr char kDecodeProbeFlag[] = "--decode-probe";

struct DecodeResult {
    bool ran = false;         // the child ran to its end and reported
    QString message;          // the loader's message, empty when the file loaded
    double milliseconds = 0;  // the load alone
    double peakGrowthMiB = 0; // peak resident memory after the load minus before it
};

inline long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// True when argv asks for a probe run.
inline bool isDecodeProbeRun(int argc, char** argv) {
    return argc == 3 && std::strcmp(argv[1], kDecodeProbeFlag) == 0;
}

// The child's side: loads argv[2] and prints "milliseconds growthKiB message".
inline int decodeProbeChild(char** argv) {
    const QString file = QString::fromLocal8Bit(argv[2]);
    const long before = peakResidentKiB();
    QString message;
    QElapsedTimer clock;
    clock.start();
    try {
        const picture::Picture loaded = picture::loadPictureFile(file);
        if (const auto deferred = loaded.takeDeferredError())
            message = QStringLiteral("deferred: ") + *deferred;
    } catch (const picture::Error& e) {
        message = e.message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("bad_alloc");
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long after = peakResidentKiB();
    std::printf("%.3f %ld %s\n", ms, after - before, message.toUtf8().constData());
    return 0;
}

// The parent's side: runs `executable` as a probe child on `file`.
inline DecodeResult probeDecode(const QString& executable, const QString& file,
                                int timeoutMs = 60000) {
    DecodeResult result;
    QProcess child;
    child.start(executable, {QString::fromLatin1(kDecodeProbeFlag), file});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return result;
    const QByteArray line = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 2)
        return result;
    result.ran = true;
    result.milliseconds = parts[0].toDouble();
    result.peakGrowthMiB = parts[1].toDouble() / 1024.0;
    const qsizetype messageAt = line.indexOf(' ', parts[0].size() + 1);
    if (messageAt > 0)
        result.message = QString::fromUtf8(line.mid(messageAt + 1));
    return result;
}

} // namespace probe
