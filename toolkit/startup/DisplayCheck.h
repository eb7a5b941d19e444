#pragma once

#include <QString>

namespace toolkit {

// Before the application object exists: whether the windowing platform the
// program asked for (PlatformChoice.h) can be reached. Empty when it can, or
// when the platform was chosen by the user (QT_QPA_PLATFORM); otherwise one
// line that names the display which could not be opened. Qt itself would
// abort the program there, with a core file where those are kept.
QString displayProblem();

} // namespace toolkit
