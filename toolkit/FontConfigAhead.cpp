#include "toolkit/FontConfigAhead.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace toolkit {

FontConfigAhead::FontConfigAhead() {
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads the configuration when it first needs it.
    }
}

FontConfigAhead::~FontConfigAhead() {
    wait();
}

void FontConfigAhead::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace toolkit
