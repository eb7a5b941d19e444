#include "toolkit/startup/FontConfigAhead.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace toolkit {

FontConfigAhead::FontConfigAhead() {
    try {
        m_thread = std::jthread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration when it first needs it.
    }
}

void FontConfigAhead::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace toolkit
