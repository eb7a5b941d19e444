#pragma once

namespace toolkit {

// Assistive technology sees each of the program's own windows (a plain
// widget made a window: the main window, the strip, the About window) as a
// frame named by its title, as it sees a desktop's application windows (Qt
// would show them as fillers). Dialogs, menus and the like keep Qt's roles.
class WindowAccessible {
public:
    // Call once the application object exists.
    static void install();
};

} // namespace toolkit
