#include "app/Startup.h"
#include "toolkit/Application.h"

int main(int argc, char** argv) {
    // Nothing of the browser engine here: what it needs is set up when the
    // strip first needs it (toolkit/web/BrowserModule.cpp).
    toolkit::Application app(argc, argv);
    app::prepareApplication(app);
    return app::run(app);
}
