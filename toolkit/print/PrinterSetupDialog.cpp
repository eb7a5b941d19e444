/*
 * Builds and runs the page-setup dialog over a copy of the selected printer's settings. run() asks
 * the server first and shows the dialog on the copy. Only after OK does it write the widgets back
 * with apply() and hand the copy to PrinterState::select(); Cancel discards the copy. Switching
 * printers refills papers and sources from QPrinterInfo and the paper-source list, but only after
 * the server has just answered.
 */
#include "toolkit/print/PrinterSetupDialog.h"

#include "toolkit/core/Error.h"
#include "toolkit/print/PaperSources.h"
#include "toolkit/print/PrintServer.h"
#include "toolkit/print/PrinterState.h"
#include "toolkit/print/ServerReply.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace toolkit {

bool PrinterSetupDialog::run(QWidget* parent) {
    PrinterState& state = PrinterState::instance();
    // Throws before any window opens when the server is silent or there is no usable default
    // printer.
    QPrinter& selected = state.printer(state.askPrintServer());
    QPrinter copy(QPrinter::HighResolution);
    copyPrinterSettings(copy, selected);
    PrinterSetupDialog dialog(copy, state.printerNames(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Nothing is selected while a job of ours is printing.
    if (state.printing())
        throw Error(QStringLiteral("Printing in progress"));
    // Another printer is looked up on the windows' thread: only on a server
    // that has just answered.
    if (dialog.printerBox()->currentText() != copy.printerName() && !PrintServer::printers())
        throw Error(QStringLiteral("Printer selected is not valid"));
    // apply() writes into copy, the printer given to the constructor; the selected printer changes
    // only through select().
    dialog.apply();
    state.select(copy);
    return true;
}

PrinterSetupDialog::PrinterSetupDialog(QPrinter& printer, const QStringList& printers,
                                       QWidget* parent)
    : QDialog(parent)
    , m_printer(printer)
    , m_printers(new QComboBox(this))
    , m_papers(new QComboBox(this))
    , m_sources(new QComboBox(this))
    , m_portrait(new QRadioButton(tr("&Portrait"), this))
    , m_landscape(new QRadioButton(tr("&Landscape"), this)) {
    setObjectName(QStringLiteral("PrinterSetupDialog1"));
    setWindowTitle(tr("Page Setup"));
    m_printers->addItems(printers);
    m_printers->setCurrentText(printer.printerName());
    // The lists are filled for this printer first, so its own paper, source and orientation can be
    // matched against them below.
    fillPapers();
    const int current =
        m_papers->findData(QVariant::fromValue(printer.pageLayout().pageSize().id()));
    if (current >= 0)
        m_papers->setCurrentIndex(current);
    fillSources();
    // When no keyword matches, the choice that fillSources made stays in place.
    if (const int source = m_sources->findData(jobOption(printer, kPaperSourceOption)); source >= 0)
        m_sources->setCurrentIndex(source);
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)
        ->setChecked(true);
    // Connected last, so the initial setCurrentText and fills do not start a server query.
    connect(m_printers, &QComboBox::currentTextChanged, this, &PrinterSetupDialog::printerChanged);

    auto* form = new QFormLayout;
    form->addRow(tr("P&rinter:"), m_printers);
    form->addRow(tr("Paper si&ze:"), m_papers);
    form->addRow(tr("Paper &source:"), m_sources);
    auto* orientation = new QGroupBox(tr("Orientation"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(orientation);
    layout->addWidget(buttons);
}

void PrinterSetupDialog::printerChanged() {
    // The papers and sources of another printer are read from the print
    // server on the windows' thread: only when it has just answered.
    const ServerReply reply = askServerFrom(*this);
    if (reply == ServerReply::Ending)
        return;
    // An empty paper list makes apply() leave the page size alone. The lone Default item carries
    // no data, so apply() removes the paper-source option.
    if (reply == ServerReply::Silent) {
        m_papers->clear();
        m_sources->clear();
        m_sources->addItem(tr("Default"));
        m_sources->setEnabled(false);
        return;
    }
    fillPapers();
    fillSources();
}

void PrinterSetupDialog::fillPapers() {
    // Kept by its shown name across printers; otherwise the new printer's default size is chosen;
    // otherwise the first entry, which addItem made current, stays.
    const QString keep = m_papers->currentText();
    m_papers->clear();
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_printers->currentText());
    for (const QPageSize& size : info.supportedPageSizes())
        m_papers->addItem(size.name(), QVariant::fromValue(size.id()));
    const int again = m_papers->findText(keep);
    if (again >= 0)
        m_papers->setCurrentIndex(again);
    else if (int d = m_papers->findData(QVariant::fromValue(info.defaultPageSize().id())); d >= 0)
        m_papers->setCurrentIndex(d);
}

void PrinterSetupDialog::fillSources() {
    // Kept by keyword; otherwise the printer's standard source is chosen; otherwise, when findData
    // gives -1, the first entry.
    const QString keep = m_sources->currentData().toString();
    m_sources->clear();
    QString standard;
    const QList<PaperSource> sources = paperSources(m_printers->currentText(), &standard);
    for (const PaperSource& source : sources)
        m_sources->addItem(source.name, source.keyword);
    m_sources->setEnabled(!sources.isEmpty());
    // Default has no data, so apply() clears the option.
    if (sources.isEmpty()) {
        m_sources->addItem(tr("Default"));
        return;
    }
    const int again = m_sources->findData(keep);
    m_sources->setCurrentIndex(again >= 0 ? again : std::max(0, m_sources->findData(standard)));
}

void PrinterSetupDialog::apply() {
    if (m_printers->currentText() != m_printer.printerName())
        m_printer.setPrinterName(m_printers->currentText());
    // An index of -1 means the paper list is empty, after a silent server.
    if (m_papers->currentIndex() >= 0)
        m_printer.setPageSize(QPageSize(m_papers->currentData().value<QPageSize::PageSizeId>()));
    m_printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
    // An empty keyword removes the option from the job.
    setJobOption(m_printer, kPaperSourceOption, m_sources->currentData().toString());
}

} // namespace toolkit
