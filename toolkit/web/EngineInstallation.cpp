/*
 * Checks, before the browser engine is loaded, that its helper executable and its resource pack
 * can be found, by trying candidate paths in order. A non-empty environment variable replaces the
 * candidates entirely. The helper is checked first, so at most one missing part is reported.
 */
#include "toolkit/web/EngineInstallation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

namespace toolkit {

namespace {

const QString kHelper = QStringLiteral("QtWebEngineProcess");
const QString kResources = QStringLiteral("qtwebengine_resources.pak");

// The first of `candidates` that `usable` accepts; empty if none.
template <typename Usable> QString firstOf(const QStringList& candidates, Usable usable) {
    // Candidates are tried in list order, and the first one accepted wins.
    for (const QString& candidate : candidates)
        if (usable(candidate))
            return candidate;
    return {};
}

QString missingHelper() {
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // A set variable is the only candidate: a wrong path there is reported even when the default
    // places hold the helper.
    const QStringList candidates =
        !fromEnvironment.isEmpty()
            ? QStringList{fromEnvironment}
            : QStringList{QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u'/' + kHelper,
                          QCoreApplication::applicationDirPath() + u'/' + kHelper};
    const auto runnable = [](const QString& path) {
        const QFileInfo file(path);
        // A directory, or a file without execute permission, at the path does not count.
        return file.isFile() && file.isExecutable();
    };
    if (!firstOf(candidates, runnable).isEmpty())
        return {};
    return QStringLiteral("its helper process is missing (%1)")
        .arg(candidates.join(QStringLiteral(", ")));
}

QString missingResources() {
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    const QString data = QLibraryInfo::path(QLibraryInfo::DataPath);
    const QStringList candidates = !fromEnvironment.isEmpty()
                                       ? QStringList{fromEnvironment}
                                       : QStringList{data + QStringLiteral("/resources"), data,
                                                     QCoreApplication::applicationDirPath()};
    // Only the pack file inside each directory is checked, by whether it can be read.
    const auto holdsResources = [](const QString& dir) {
        return QFileInfo(dir + u'/' + kResources).isReadable();
    };
    if (!firstOf(candidates, holdsResources).isEmpty())
        return {};
    return QStringLiteral("its resources are missing (%1 in %2)")
        .arg(kResources, candidates.join(QStringLiteral(", ")));
}

} // namespace

QString missingEnginePart() {
    QString missing = missingHelper();
    if (missing.isEmpty())
        missing = missingResources();
    // The prefix is added only when something is missing, so an empty result means both parts were
    // found.
    return missing.isEmpty() ? QString()
                             : QStringLiteral("the browser engine cannot start: ") + missing;
}

} // namespace toolkit
