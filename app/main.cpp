#include "app/Startup.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/startup/DisplayCheck.h"
#include "toolkit/startup/FontConfigAhead.h"
#include "toolkit/startup/PlatformChoice.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Nothing of the browser engine here: what it needs is set up when the
    // strip first needs it (toolkit/web/BrowserModule.cpp).
    toolkit::FontConfigAhead fontConfig;
    // X11 even in a Wayland session: the windows place themselves.
    toolkit::requestPlatform();
    if (const QString problem = toolkit::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    toolkit::Application app(argc, argv);
    fontConfig.wait();
    app::prepareApplication(app);
    const int code = app::run(app);
    // The windows are gone. A worker still stuck in a read must not see Qt
    // and the libraries destroyed under it: the process ends here instead.
    toolkit::OffThread::leaveIfBusy(code);
    return code;
}
