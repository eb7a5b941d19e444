/*
 * Builds the About window's content from its Designer form, fills the address and contact labels
 * from the current site settings, and connects the button and three labels to handlers that close
 * the window or open a link. The content is made either in the constructor or on the first show,
 * through setVisible. Because makeContent returns early once ui is set, the widgets are built at
 * most once.
 */
#include "Unit3/Unit3.h"

#include "toolkit/core/Application.h"
#include "toolkit/web/Sites.h"
#include "ui_Unit3.h"

#include <QDesktopServices>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent, Content content)
    : QWidget(parent) {
    if (content == Content::Now)
        makeContent();
}

TForm3::~TForm3() = default;

void TForm3::setVisible(bool visible) {
    // Building happens before the base class shows the window, so the first show already has its
    // widgets; later shows return early.
    if (visible)
        makeContent();
    QWidget::setVisible(visible);
}

void TForm3::makeContent() {
    if (ui)
        return;
    ui = std::make_unique<Ui::TForm3>();
    ui->setupUi(this);
    // Runs after setupUi so the form's designPosition property can be read; if that property is
    // missing, toPoint gives (0, 0).
    move(property("designPosition").toPoint());
    const toolkit::Sites& sites = toolkit::Sites::current();
    ui->Label4->setText(sites.promotionAddress());
    ui->Label3->setText(sites.contact);
    // Centred labels fit their text and keep their left edge and top.
    connect(ui->Button1, &QPushButton::clicked, this, toolkit::guarded([this] { Button1Click(); }));
    connect(ui->Label4, &toolkit::TextLabel::clicked, this,
            toolkit::guarded([this] { Label4Click(); }));
    connect(ui->Label2, &toolkit::TextLabel::clicked, this,
            toolkit::guarded([this] { Label2Click(); }));
    connect(ui->Label3, &toolkit::TextLabel::clicked, this,
            toolkit::guarded([this] { Label3Click(); }));
}

void TForm3::Button1Click() {
    close();
}

void TForm3::Label4Click() {
    QDesktopServices::openUrl(toolkit::Sites::current().siteLink());
}

void TForm3::Label2Click() {
    QDesktopServices::openUrl(toolkit::Sites::current().versionLink());
}

void TForm3::Label3Click() {
    QDesktopServices::openUrl(toolkit::Sites::current().contactLink());
}
