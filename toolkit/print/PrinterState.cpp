/*
 * Holds, in one static instance, the lazily created selected printer, the printer names read once
 * from the server, and the printing and collate flags. The names are noted from the first server
 * answer that passes through printer() or printerNames(); later answers do not change them until
 * reset(). The free functions copy settings between QPrinter objects. They also read and edit the
 * driver options, which the print engine keeps as a flat name, value list in its CUPS options
 * property.
 */
#include "toolkit/print/PrinterState.h"

#include "toolkit/core/Error.h"
#include "toolkit/core/QtInternals.h"

#include <QPrintEngine>
#include <QPrinterInfo>
#include <algorithm>

namespace toolkit {

PrinterState& PrinterState::instance() {
    static PrinterState state;
    return state;
}

const QStringList& PrinterState::printerNames() {
    if (!m_namesRead)
        note(askPrintServer());
    return m_names;
}

// Only the first list is kept, so later answers never replace it.
void PrinterState::note(const PrintServer::Printers& printers) {
    if (!m_namesRead) {
        m_names = printers.names;
        m_namesRead = true;
    }
}

// Printing is checked first, so a silent server during a job reports that job rather than a
// missing default.
PrintServer::Printers PrinterState::askPrintServer() {
    std::optional<PrintServer::Printers> printers = PrintServer::printers();
    if (!printers) {
        // A job of ours waits on the silent server: that is what the user
        // is told.
        if (m_printing)
            throw Error(QStringLiteral("Printing in progress"));
        throw Error(QStringLiteral("There is no default printer currently selected"));
    }
    return std::move(*printers);
}

QPrinter& PrinterState::printer() {
    if (m_printer)
        return *m_printer;
    return printer(askPrintServer());
}

QPrinter& PrinterState::printer(const PrintServer::Printers& printers) {
    // Noted even when a printer already exists, so the names get read from this answer.
    note(printers);
    if (m_printer)
        return *m_printer;
    const QString name = printers.defaultName;
    const QStringList& names = m_names;
    // The match ignores case. An empty default, or one missing from the names noted first, throws.
    const bool installed = std::any_of(names.begin(), names.end(), [&](const QString& n) {
        return n.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (name.isEmpty() || !installed)
        throw Error(QStringLiteral("There is no default printer currently selected"));
    auto printer =
        std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    printer->setDocName(QString());
    m_printer = std::move(printer);
    return *m_printer;
}

void PrinterState::select(const QPrinter& settings) {
    // printer() may ask the server, and throw, when nothing is selected yet.
    copyPrinterSettings(printer(), settings);
}

void PrinterState::reset() {
    m_printer.reset();
    m_names.clear();
    m_namesRead = false;
    m_printing = false;
    m_collate = false;
}

void copyPrinterSettings(QPrinter& to, const QPrinter& from) {
    if (to.printerName() != from.printerName())
        to.setPrinterName(from.printerName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPaperSource(from.paperSource());
    to.setResolution(from.resolution());
    copyJobOptions(to, from);
}

namespace {

constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(qtInternals::kCupsOptionsKey);

} // namespace

QStringList jobOptions(const QPrinter& printer) {
    return qtInternals::cupsOptions(printer.printEngine()->property(kCupsOptions),
                                    printer.outputFormat() == QPrinter::NativeFormat);
}

QString jobOption(const QPrinter& printer, const char* name) {
    const QStringList options = jobOptions(printer);
    // Walks name, value pairs; a trailing unpaired name is never read.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] == QLatin1String(name))
            return options[i + 1];
    return QString();
}

void setJobOption(QPrinter& printer, const char* name, const QString& value) {
    QStringList options = jobOptions(printer);
    // Removes every pair with that name before appending. For example, setting media-source to ""
    // turns [sides, one, media-source, tray1] into [sides, one].
    for (qsizetype i = 0; i + 1 < options.size();)
        if (options[i] == QLatin1String(name))
            options.remove(i, 2);
        else
            i += 2;
    if (!value.isEmpty())
        options << QString::fromLatin1(name) << value;
    printer.printEngine()->setProperty(kCupsOptions, options);
}

void copyJobOptions(QPrinter& to, const QPrinter& from) {
    // Replaces the whole list of to, dropping any option that from does not have.
    to.printEngine()->setProperty(kCupsOptions, jobOptions(from));
}

} // namespace toolkit
