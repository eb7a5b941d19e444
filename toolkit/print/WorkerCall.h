#pragma once

#include <chrono>
#include <functional>

namespace toolkit {

// Runs a piece of work on a thread of its own while the windows' thread
// goes on dispatching events (repainting, typing, the window manager's pings,
// the ending signals). The work must own everything it touches: a caller
// that stops waiting leaves it running, and it ends on its own; the program
// may end without waiting for it.
class WorkerCall {
public:
    enum class Outcome {
        Done,     // the work has finished
        TimedOut, // `bound` passed first; the work goes on unattended
        Ending,   // the program is ending; the work goes on unattended
    };

    static Outcome run(std::function<void()> work, std::chrono::milliseconds bound);
};

} // namespace toolkit
