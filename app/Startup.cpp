#include "app/Startup.h"

#include "Unit1/Unit1.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Error.h"
#include "toolkit/elements/ElementAccessible.h"
#include "toolkit/fonts/FontStandIns.h"
#include "toolkit/startup/EndingSignals.h"
#include "toolkit/windows/WindowAccessible.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <memory>
#include <typeinfo>

namespace app {

namespace {

QString describe(const QString& className, const QString& message) {
    return QStringLiteral("Exception %1 in module %2.\n%3")
        .arg(className, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
             toolkit::Application::errorText(message));
}

QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const morvane::ReportedError& e) {
        return describe(QString::fromLatin1(e.className()), e.message());
    } catch (const std::exception& e) {
        return describe(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void destroyWindows() {
    for (QWidget* w : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                       static_cast<QWidget*>(Form3)}) {
        if (w)
            w->hide();
    }
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace

void prepareApplication(toolkit::Application& app) {
    toolkit::installFontStandIns();
    QIcon icon;
    // Read as PNG outright: a reader left to find the format itself asks every
    // installed image plugin first, which loads them all (and Qt's SVG library)
    // at every start.
    // The sizes window managers draw in title bars, task bars and window
    // switchers. The 128 and 256 pixel pictures are for launchers, which take
    // them from the installed icon theme; decoding them and sending them to
    // the display with every window cost 7-9 ms of each start.
    for (int size : {16, 22, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/morvane/icons/morvane-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    app.setWindowIcon(icon);
    // Ties the windows to the installed launcher (Wayland's app id).
    app.setDesktopFileName(QStringLiteral("example.morvane.Morvane"));
    // Closing the About window or the strip never ends the program; closing
    // the main window does.
    app.setQuitOnLastWindowClosed(false);
    // Screen readers see the windows as frames and the label's elements by
    // their texts and names.
    toolkit::WindowAccessible::install();
    toolkit::ElementAccessible::install();
}

int run(toolkit::Application& app, const StageHook& beforeStage) {
    auto stage = [&](Stage s) {
        if (beforeStage)
            beforeStage(s);
    };
    // A session's end, kill or Ctrl+C closes the main window as its close box
    // does, once the loop runs: the program then ends as usual, with 0.
    const toolkit::EndingSignals endings([] {
        if (Form1)
            Form1->close();
    });
    try {
        stage(Stage::CreateForm1);
        Form1 = new TForm1;
        stage(Stage::CreateForm2);
        Form2 = new TForm2;
        stage(Stage::CreateForm3);
        // Its labels wait for it to show: most starts never open it.
        Form3 = new TForm3(nullptr, TForm3::Content::OnFirstShow);
    } catch (...) {
        const QString text = describe(std::current_exception());
        destroyWindows();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text,
                        QMessageBox::Ok);
        box.exec();
        return 1;
    }

    Form1->show();
    app.exec();
    destroyWindows();
    return 0;
}

} // namespace app
