#pragma once

#include "app/Startup.h"
#include "common/PrivateConfigHome.h"
#include "toolkit/core/Application.h"

#include <QTest>

// The main() of a test of the program's windows: our application object,
// prepared as the program prepares it (font stand-ins, icon, quitting only
// with the main window), then the test class run. Statements given after
// the class run once the application is prepared, before the tests. Qt's
// dialogs keep their state in a configuration folder of the test's own.
#define MORVANE_TEST_MAIN(TestClass, ...)                                                          \
    int main(int argc, char** argv) {                                                              \
        const testing::PrivateConfigHome configHome;                                               \
        toolkit::Application app(argc, argv);                                                      \
        app::prepareApplication(app);                                                              \
        __VA_ARGS__;                                                                               \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
