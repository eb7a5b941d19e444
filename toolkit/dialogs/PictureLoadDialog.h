#pragma once

#include "picture/Picture.h"

#include <QString>
#include <optional>

class QWidget;

namespace toolkit {

// Loads a background picture without holding the windows: the file is read
// and decoded on a thread of its own (see PictureReads). Meanwhile the
// windows repaint and answer the window manager but take no input, so the
// design cannot change underneath the load; the close box and the ending
// signals still end the program. When the load takes longer than half a
// second, a progress dialog with Cancel shows.
class PictureLoadDialog {
public:
    // The loaded picture; nothing when the user cancelled or the program is
    // ending. Throws what loading threw (picture::Error with the user-facing
    // message, std::bad_alloc).
    static std::optional<picture::Picture> load(const QString& fileName, QWidget* parent);
};

} // namespace toolkit
