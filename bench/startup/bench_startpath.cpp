// What runs before the main window is on screen, step by step, in one start
// of the program offline (the probe host is a closed port on 127.0.0.1):
//   bench_startpath
// Run it under a display (Xvfb) in a loopback-only network namespace.
#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "app/Startup.h"
#include "toolkit/core/Application.h"
#include "toolkit/fonts/FontStandIns.h"
#include "toolkit/startup/FontConfigAhead.h"
#include "toolkit/web/Sites.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTcpServer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    auto step = [&](const char* what) {
        const qint64 now = clock.nsecsElapsed();
        std::printf("%-44s %7.1f ms\n", what, double(now - last) / 1e6);
        last = now;
    };

    toolkit::FontConfigAhead fontConfig;
    toolkit::Application app(argc, argv);
    step("application object (platform, display)");
    fontConfig.wait();
    step("fontconfig set-up still running after it");
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    toolkit::Sites::setForTesting({nobody, nobody, nobody, QString()});
    last = clock.nsecsElapsed();

    app::prepareApplication(app);
    step("font stand-ins, program icon");
    QFontDatabase::families();
    step("font database (fontconfig scan)");
    QFont cjk = toolkit::standInFont(QStringLiteral("宋体"));
    cjk.setPixelSize(24);
    QFontMetrics(cjk).horizontalAdvance(QStringLiteral("光盘标签"));
    step("first CJK face (AR PL UMing, shaping)");
    Form1 = new TForm1;
    step("Form1 (form, elements, built-in pictures)");
    Form2 = new TForm2;
    step("Form2 (strip, no browser)");
    Form3 = new TForm3(nullptr, TForm3::Content::OnFirstShow);
    step("Form3 (About window, content on first show)");
    Form1->show();
    step("show: FormShow (date, probe)");
    while (!(Form1->windowHandle() && Form1->windowHandle()->isExposed()))
        app.processEvents(QEventLoop::AllEvents, 5);
    step("until the window is exposed");
    std::printf("%-44s %7.1f ms\n", "total", double(clock.nsecsElapsed()) / 1e6);
    // What of Form1 was first-time work (fonts, styles): a second one.
    last = clock.nsecsElapsed();
    delete new TForm1;
    step("(after: another Form1, made and deleted)");
    std::fflush(stdout);
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
