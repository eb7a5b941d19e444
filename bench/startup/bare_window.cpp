// The floor the program's start is measured against: a bare Qt Widgets
// window of the main window's client size, 509 x 501, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(509, 501);
    window.show();
    return app.exec();
}
