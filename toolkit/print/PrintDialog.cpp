#include "toolkit/print/PrintDialog.h"

#include "toolkit/core/Error.h"
#include "toolkit/core/QtInternals.h"
#include "toolkit/print/PrinterState.h"
#include "toolkit/print/ServerReply.h"

#include <QChildEvent>
#include <QComboBox>
#include <QPrinter>
#include <QSignalBlocker>

namespace toolkit {

namespace {

void refuseWhilePrinting(const PrinterState& state) {
    if (state.printing())
        throw Error(QStringLiteral("Printing in progress"));
}

} // namespace

bool PrintDialog::run(QWidget* parent) {
    PrinterState& state = PrinterState::instance();
    // The dialog reads the printers from the print server on the windows'
    // thread: it opens only when the server has just answered.
    QPrinter& selected = state.printer(state.askPrintServer());
    // The dialog works on a copy, so that Cancel leaves everything as it was.
    QPrinter copy(QPrinter::HighResolution);
    copyPrinterSettings(copy, selected);
    copy.setCollateCopies(state.collate());
    PrintDialog dialog(&copy, parent);
    if (dialog.exec() != QDialog::Accepted) {
        if (dialog.serverSilent()) {
            refuseWhilePrinting(state); // a job of ours waits on that server
            throw Error(QStringLiteral("Printer selected is not valid"));
        }
        return false;
    }
    refuseWhilePrinting(state);
    state.setCollate(copy.collateCopies());
    copy.setCollateCopies(selected.collateCopies());
    // Unless the user confirmed the printer's properties, the dialog has put
    // the printer's defaults in: keep the paper, orientation and driver
    // options (paper source ...) in use.
    if (!dialog.propertiesConfirmed()) {
        copy.setPageLayout(selected.pageLayout());
        copyJobOptions(copy, selected);
    }
    state.select(copy);
    return true;
}

PrintDialog::PrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent)
    , m_layout(printer->pageLayout()) {
    setObjectName(QStringLiteral("PrintDialog1"));
    setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    setPrintRange(QAbstractPrintDialog::AllPages);
    guardPrinterChoice();
}

void PrintDialog::guardPrinterChoice() {
    // Qt's dialog looks a newly chosen printer up on the print server at
    // once, on the windows' thread. The lookup is put behind a check that
    // the server answers; on a silent server the choice goes back.
    auto* printers = qtInternals::child<QComboBox>(*this, "the print dialog's printer list",
                                                   QStringLiteral("printers"));
    QObject* widget = qtInternals::childOfClass(*this, "QUnixPrintWidget");
    // Qt connects them by name, to a private slot: only a by-name disconnect
    // reaches it.
    if (!printers || !widget ||
        !qtInternals::disconnectPrivateSlot(printers, SIGNAL(currentIndexChanged(int)), widget,
                                            SLOT(_q_printerChanged(int))))
        return;
    m_printerIndex = printers->currentIndex();
    connect(printers, &QComboBox::currentIndexChanged, this, [this, printers, widget](int index) {
        const ServerReply reply = askServerFrom(*this);
        if (reply == ServerReply::Ending)
            return;
        if (reply == ServerReply::Silent) {
            const QSignalBlocker blocker(printers);
            printers->setCurrentIndex(m_printerIndex);
            return;
        }
        m_printerIndex = index;
        qtInternals::callPrivateSlot(widget, "_q_printerChanged", index);
    });
}

void PrintDialog::setVisible(bool visible) {
    QPrintDialog::setVisible(visible);
    // With CUPS the dialog offers a page range and page sets of its own even
    // when none is asked for; the label is one page, printed whole.
    if (visible)
        if (auto* range = qtInternals::child<QWidget>(*this, "the print dialog's page range",
                                                      QStringLiteral("gbPrintRange")))
            range->hide();
}

void PrintDialog::accept() {
    const ServerReply reply = askServerFrom(*this);
    if (reply == ServerReply::Ending)
        return;
    m_serverSilent = reply == ServerReply::Silent;
    if (m_serverSilent) {
        reject();
        return;
    }
    QPrintDialog::accept();
}

bool PrintDialog::event(QEvent* event) {
    // The properties page is a child dialog built on first use; it is
    // polished just before it shows, complete by then.
    if (event->type() == QEvent::ChildPolished)
        if (auto* properties = qobject_cast<QDialog*>(static_cast<QChildEvent*>(event)->child()))
            prepareProperties(properties);
    return QPrintDialog::event(event);
}

void PrintDialog::prepareProperties(QDialog* properties) {
    if (properties->property("morvanePrepared").toBool() ||
        !properties->inherits("QPrintPropertiesDialog"))
        return; // another dialog (a warning), or already done
    auto* papers = qtInternals::child<QComboBox>(*properties, "the printer properties' paper list",
                                                 QStringLiteral("pageSizeCombo"));
    if (!papers)
        return;
    properties->setProperty("morvanePrepared", true);
    // Open on the printer's paper rather than the printer's default.
    for (int i = 0; i < papers->count(); ++i)
        if (papers->itemData(i).value<QPageSize>().isEquivalentTo(m_layout.pageSize())) {
            papers->setCurrentIndex(i);
            break;
        }
    connect(properties, &QDialog::accepted, this,
            [this, properties] { m_confirmedProperties = properties; });
}

} // namespace toolkit
