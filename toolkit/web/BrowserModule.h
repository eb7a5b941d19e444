#pragma once

#include <QString>

namespace toolkit {

class BrowserEngine;

// The browser module, loaded the first time it is asked for and then kept
// for the rest of the run. Returns nullptr when it cannot be loaded (module
// missing, broken, one of its libraries missing, or the engine's helper
// process or resources missing: see EngineInstallation.h): that is said once, in
// one line on standard error, and every later call returns nullptr at once.
BrowserEngine* browserEngine();
// Whether loading the module was tried and failed.
bool browserEngineFailed();

// The module's file: `libmorvane_webengine.so` in `lib/morvane/modules` next to the
// folder of the executable (`bin/../lib/morvane/modules`), unless a test has pointed
// the program at another folder.
QString browserModulePath();
void setBrowserModuleDirForTesting(const QString& dir);

} // namespace toolkit
