#include "toolkit/print/PrintDialog.h"

#include "toolkit/core/Error.h"
#include "toolkit/core/QtInternals.h"
#include "toolkit/print/PrintServer.h"

#include <QChildEvent>
#include <QComboBox>
#include <QPrinter>
#include <QSignalBlocker>

namespace toolkit {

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
        bool answered = false;
        try {
            answered = PrintServer::printers().has_value();
        } catch (const Abort&) {
            reject(); // the program is ending
            return;
        }
        if (!answered) {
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
    try {
        m_serverSilent = !PrintServer::printers();
    } catch (const Abort&) {
        reject(); // the program is ending
        return;
    }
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
