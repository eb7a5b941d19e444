#pragma once
// What the strip's benchmarks share: the browser module they load, waiting
// on a condition while events run, and the title of the page the strip shows.
#include "Unit2/Unit2.h"
#include "common/TestPaths.h"
#include "toolkit/web/BrowserModule.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

namespace stripbench {

// MORVANE_BENCH_MODULE_DIR: another build of the browser module, to compare.
inline void chooseBrowserModule() {
    const QString moduleDir = qEnvironmentVariable("MORVANE_BENCH_MODULE_DIR");
    toolkit::setBrowserModuleDirForTesting(moduleDir.isEmpty() ? testpaths::moduleDir()
                                                               : moduleDir);
}

inline bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

inline QString title() {
    return Form2 && Form2->WebBrowser1 ? Form2->WebBrowser1->property("title").toString()
                                       : QString();
}

} // namespace stripbench
