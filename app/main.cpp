#include "app/Startup.h"
#include "toolkit/Application.h"
#include "toolkit/FontConfigAhead.h"
#include "toolkit/PlatformChoice.h"

int main(int argc, char** argv) {
    // Nothing of the browser engine here: what it needs is set up when the
    // strip first needs it (toolkit/web/BrowserModule.cpp).
    // X11 even in a Wayland session: the windows place themselves.
    toolkit::FontConfigAhead fontConfig;
    toolkit::requestPlatform();
    toolkit::Application app(argc, argv);
    fontConfig.wait();
    app::prepareApplication(app);
    return app::run(app);
}
