#include "toolkit/print/PrintDialogs.h"

#include "toolkit/core/Error.h"
#include "toolkit/print/PrintDialog.h"
#include "toolkit/print/PrintServer.h"
#include "toolkit/print/PrinterSetupDialog.h"
#include "toolkit/print/PrinterState.h"

#include <QComboBox>
#include <QPrinter>

namespace toolkit {

namespace {

void refuseWhilePrinting(PrinterState& state) {
    if (state.printing())
        throw Error(QStringLiteral("Printing in progress"));
}

} // namespace

bool showPrintDialog(QWidget* parent) {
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

bool showPrinterSetupDialog(QWidget* parent) {
    PrinterState& state = PrinterState::instance();
    QPrinter& selected = state.printer(state.askPrintServer());
    QPrinter copy(QPrinter::HighResolution);
    copyPrinterSettings(copy, selected);
    PrinterSetupDialog dialog(copy, state.printerNames(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    refuseWhilePrinting(state);
    // Another printer is looked up on the windows' thread: only on a server
    // that has just answered.
    if (dialog.printerBox()->currentText() != copy.printerName() && !PrintServer::printers())
        throw Error(QStringLiteral("Printer selected is not valid"));
    dialog.apply();
    state.select(copy);
    return true;
}

} // namespace toolkit
