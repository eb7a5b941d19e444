#include "toolkit/startup/FontConfigAhead.h"

#include "toolkit/startup/Logging.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace toolkit {

FontConfigAhead::FontConfigAhead() {
    try {
        m_thread = std::jthread([] {
            if (!FcInit())
                qCInfo(lcStartup) << "fontconfig failed to load its configuration ahead";
        });
    } catch (const std::system_error& e) {
        // No thread to spare: Qt loads the configuration when it first needs it.
        qCInfo(lcStartup) << "fontconfig not loaded ahead:" << e.what();
    }
}

void FontConfigAhead::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace toolkit
