#pragma once

#include <QString>

// Where the tests find what lies outside their build folder. The paths are
// compiled into one generated file of the test support library, not into
// each test, so that a clone in another folder recompiles only that file.
namespace testpaths {

// The public picture corpus beside the checkout (may be absent).
QString corpusDir();
// The checkout's root.
QString sourceDir();
// The build tree's folder of the browser module; empty in picture-only trees.
QString moduleDir();
// The never-answering file system's program (stalledfs.c); empty without libfuse3.
QString stalledFsProgram();

} // namespace testpaths
