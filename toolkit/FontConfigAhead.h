#pragma once

#include <QStringList>
#include <thread>

namespace toolkit {

// Loads fontconfig's configuration and font caches on a thread of its own
// while the application object connects to the display, so that the first
// text the main window measures does not wait for it. Given the faces that
// text is in, it also matches them (with their stand-ins) once there, which
// brings in the parts of the caches those matches read, and has the system
// read the matched font files ahead. Start it first thing in main(); wait()
// before anything asks for a font.
class FontConfigAhead {
public:
    explicit FontConfigAhead(QStringList faces = {});

    void wait();

private:
    std::jthread m_thread; // joined at the latest when this goes
};

} // namespace toolkit
