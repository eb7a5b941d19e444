#include "Unit1/Unit1.h"

#include "Unit2/StripController.h"
#include "Unit2/Unit2.h"
#include "Unit3/Unit3.h"
#include "toolkit/core/Application.h"
#include "toolkit/dialogs/FontDialog.h"
#include "toolkit/dialogs/InputBox.h"
#include "toolkit/dialogs/PictureFileChooser.h"
#include "toolkit/dialogs/PictureLoadDialog.h"
#include "toolkit/print/FormPrinter.h"
#include "toolkit/print/PrintDialog.h"
#include "toolkit/print/PrinterSetupDialog.h"
#include "toolkit/windows/MinimiseFunction.h"
#include "toolkit/windows/WindowFrame.h"
#include "toolkit/windows/WindowTie.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDate>
#include <QLocale>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

TForm1* Form1 = nullptr;

namespace {

// The disc's vertical centre line in the panel, on which texts are centred.
constexpr int kCentreLine = 225;
// The title's box while the divider is shown / hidden.
constexpr QRect kTitleBoxWithDivider(140, 0, 169, 0);
constexpr QRect kTitleBoxWithoutDivider(104, 0, 249, 0);

// Shows a hidden element or hides a shown one; nothing else.
void toggle(QWidget* element) {
    element->setVisible(element->isHidden());
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::TForm1>())
    , m_strip(new StripController(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    // No minimise box, but the program minimises through its task-bar entry.
    toolkit::allowMinimiseWithoutBox(*this);
    move(property("designPosition").toPoint());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMouseTracking(true);

    ui->TitleWords->setPopupMenu(ui->PopupMenuTitle);
    ui->ButtomWords->setPopupMenu(ui->PopupMenuButtom);
    ui->LeftWords->setPopupMenu(ui->PopupMenuLeft);
    ui->RightWords->setPopupMenu(ui->PopupMenuRight);

    FontDialog1 = new toolkit::FontDialog(this);
    OpenPictureDialog1 = new toolkit::PictureFileChooser(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &QTimer::timeout, this, toolkit::guarded([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, toolkit::guarded([this] { Timer2Timer(); }));
    m_strip->armTimers(*Timer1, *Timer2);

    connectCommands();
    connectKeyboardRoutes();
}

TForm1::~TForm1() = default;

void TForm1::connectCommands() {
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {ui->ChangeTitleMenu_main, &TForm1::ChangeTitleMenuClick},
        {ui->ChangeTitleMenu, &TForm1::ChangeTitleMenuClick},
        {ui->ChangeButtomMenu_main, &TForm1::ChangeButtomMenuClick},
        {ui->ChangeButtomMenu, &TForm1::ChangeButtomMenuClick},
        {ui->ShowTitleMenu, &TForm1::ShowTitleMenuClick},
        {ui->ShowButtomMenu, &TForm1::ShowButtomMenuClick},
        {ui->ShowLeftMenu, &TForm1::ShowLeftMenuClick},
        {ui->ShowRightMenu, &TForm1::ShowRightMenuClick},
        {ui->ShowOutCricleMenu, &TForm1::ShowOutCricleMenuClick},
        {ui->ShowMenuLineMenu, &TForm1::ShowMenuLineMenuClick},
        {ui->BackImageMenu, &TForm1::BackImageMenuClick},
        {ui->SelectBackImageMenu, &TForm1::SelectBackImageMenuClick},
        {ui->CDMenu, &TForm1::CDMenuClick},
        {ui->DVDMenu, &TForm1::DVDMenuClick},
        {ui->NotCDDVDMenu, &TForm1::NotCDDVDMenuClick},
        {ui->N1, &TForm1::N1Click},
        {ui->print1, &TForm1::print1Click},
        {ui->About, &TForm1::AboutClick},
        {ui->exit1, &TForm1::exit1Click},
        {ui->N3, &TForm1::N3Click},
        {ui->N7, &TForm1::N7Click},
        {ui->LeftFont, &TForm1::LeftFontClick},
        {ui->RightFont, &TForm1::RightFontClick},
    };
    // A checkable item has flipped its own mark by the time `triggered` comes.
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this,
                toolkit::guarded([this, handler = handler] { (this->*handler)(); }));
}

// Every menu is reached from the keyboard too, the mouse's ways left as they
// are: F10 (a window's main menu on the desktop) opens PopupMenuMain at the
// panel's top-left corner; Shift+F10 does what the Menu key does, the
// focused column's menu, or the window's without one; Alt+T and Alt+B open
// the menus of the title and the bottom text while they are shown.
void TForm1::connectKeyboardRoutes() {
    auto* windowMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(windowMenu, &QShortcut::activated, this,
            [this] { ui->PopupMenuMain->exec(ui->Panel1->mapToGlobal(QPoint(0, 0))); });
    auto* contextMenu = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(contextMenu, &QShortcut::activated, this, [this] {
        // The window routes it as the Menu key's: to the focus widget, at
        // its caret.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        QCoreApplication::sendEvent(windowHandle(), &menuKey);
    });
    ui->TitleWords->setMenuKey(QKeySequence(Qt::ALT | Qt::Key_T));
    ui->ButtomWords->setMenuKey(QKeySequence(Qt::ALT | Qt::Key_B));
}

// --- window events ---------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    toolkit::runGuarded([this] { FormShow(); });
}

void TForm1::FormShow() {
    ui->ButtomWords->setText(
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    // Top edge to 1; the left edge stays where the window was designed. Both
    // are the outer frame's, title bar included.
    toolkit::placeFrameAt(*this, QPoint(property("designPosition").toPoint().x(), 1));
    m_strip->start(Form2, *this);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    toolkit::runGuarded([this] { FormResize(); });
}

void TForm1::FormResize() {
    m_strip->dock(*this);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    toolkit::runGuarded([this] { FormMouseMove(); });
}

void TForm1::FormMouseMove() {
    m_strip->dock(*this);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    ui->PopupMenuMain->exec(event->globalPos());
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program.
    event->accept();
    QCoreApplication::quit();
}

// --- show/hide ---------------------------------------------------------------

void TForm1::ShowTitleMenuClick() {
    toggle(ui->TitleWords);
}

void TForm1::ShowButtomMenuClick() {
    toggle(ui->ButtomWords);
}

void TForm1::ShowLeftMenuClick() {
    toggle(ui->LeftWords);
}

void TForm1::ShowRightMenuClick() {
    toggle(ui->RightWords);
}

void TForm1::ShowOutCricleMenuClick() {
    toggle(ui->Shape1);
}

void TForm1::BackImageMenuClick() {
    toggle(ui->BackImage);
}

void TForm1::ShowMenuLineMenuClick() {
    toggle(ui->ShapeLine);
    const QRect box = ui->ShapeLine->isHidden() ? kTitleBoxWithoutDivider : kTitleBoxWithDivider;
    ui->TitleWords->setLeft(box.left());
    ui->TitleWords->setWidth(box.width());
}

void TForm1::SelectBackImageMenuClick() {
    if (!OpenPictureDialog1->execute(this))
        return;
    // Only a successful load replaces the picture; Cancel while it loads
    // leaves everything as it was.
    const auto loaded = toolkit::PictureLoadDialog::load(OpenPictureDialog1->fileName(), this);
    if (!loaded)
        return;
    ui->BackImage->setPicture(*loaded);
    if (ui->BackImage->isHidden()) {
        ui->BackImage->show();
        ui->BackImageMenu->setChecked(true);
    }
}

// --- media badge -------------------------------------------------------------

void TForm1::CDMenuClick() {
    ui->ImageCD->setVisible(true);
    ui->ImageDVD->setVisible(false);
}

void TForm1::DVDMenuClick() {
    ui->ImageCD->setVisible(false);
    ui->ImageDVD->setVisible(true);
}

void TForm1::NotCDDVDMenuClick() {
    ui->ImageCD->setVisible(false);
    ui->ImageDVD->setVisible(false);
}

// --- texts and fonts -----------------------------------------------------------

void TForm1::changeLabelText(toolkit::TextLabel* label, const QString& caption,
                             const QString& prompt) {
    label->setText(toolkit::inputBox(caption, prompt, label->text(), this));
    label->setLeft(kCentreLine - label->width() / 2);
}

void TForm1::ChangeTitleMenuClick() {
    changeLabelText(ui->TitleWords, QStringLiteral("输入标题"), QStringLiteral("标题"));
}

void TForm1::ChangeButtomMenuClick() {
    changeLabelText(ui->ButtomWords, QStringLiteral("输入底部文字"), QStringLiteral("底部文字"));
}

// The dialog opens on the element's font; Cancel changes nothing.
void TForm1::chooseFont(toolkit::FontHolder& element) {
    toolkit::FontRecord font = element.fontRecord();
    if (FontDialog1->execute(font))
        element.setFontRecord(font);
}

void TForm1::N3Click() {
    chooseFont(*ui->TitleWords);
}

void TForm1::N7Click() {
    chooseFont(*ui->ButtomWords);
}

void TForm1::LeftFontClick() {
    chooseFont(*ui->LeftWords);
}

void TForm1::RightFontClick() {
    chooseFont(*ui->RightWords);
}

// --- printing, About, exit -------------------------------------------------------

void TForm1::N1Click() {
    toolkit::PrinterSetupDialog::run(this);
}

void TForm1::print1Click() {
    if (toolkit::PrintDialog::run(this))
        toolkit::printForm(*this);
}

void TForm1::AboutClick() {
    if (!Form3)
        return;
    // A window of the program with its own frame and close box, but no entry
    // of its own in task bars or pagers; it is minimised with the main window.
    toolkit::keepWith(*Form3, *this);
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::exit1Click() {
    close();
}

// --- timers ----------------------------------------------------------------------

void TForm1::Timer1Timer() {
    m_strip->rotate();
}

void TForm1::Timer2Timer() {
    m_strip->openTimedPage(*Timer2);
}
