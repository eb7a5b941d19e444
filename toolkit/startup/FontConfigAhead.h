#pragma once

#include <thread>

namespace toolkit {

// Loads fontconfig's configuration and font caches on a thread of its own
// while the application object connects to the display, so that the first
// text the main window measures does not wait for it. Start it first thing
// in main(); wait() before anything asks for a font.
class FontConfigAhead {
public:
    FontConfigAhead();

    void wait();

private:
    std::jthread m_thread; // joined at the latest when this goes
};

} // namespace toolkit
