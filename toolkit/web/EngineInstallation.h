#pragma once

#include <QString>

namespace toolkit {

// What of the browser engine's own installation is missing, looked up the
// way the engine looks it up when it starts: its helper process
// (QtWebEngineProcess, or where QTWEBENGINEPROCESS_PATH points) and its
// resources (qtwebengine_resources.pak, or in QTWEBENGINE_RESOURCES_PATH).
// The engine cannot go on without them and ends the whole program, so this
// is asked before it is started. Empty when nothing is missing.
QString missingEnginePart();

} // namespace toolkit
