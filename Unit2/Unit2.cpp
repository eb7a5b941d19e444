#include "Unit2/Unit2.h"

#include "ui_Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    move(property("designPosition").toPoint());
    // A part of the main window's face rather than a window of its own: a
    // utility window, which managers keep with the window it is tied to and
    // place where the program asks (KWin centres a splash window on its owner
    // and holds it there), and which never takes the focus, neither when it
    // shows nor when its page changes.
    setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
}

TForm2::~TForm2() = default;
