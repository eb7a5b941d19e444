#pragma once

#include "toolkit/print/PrintServer.h"

#include <QPrinter>
#include <QStringList>
#include <memory>

namespace toolkit {

// The program's one printer object: the selected printer and its settings
// (paper, orientation, copies ...). Created at first need with the system's
// default printer; the list of printers is read once per run, so a change of
// the system's default while the program runs is not followed.
class PrinterState {
public:
    static PrinterState& instance();

    // The selected printer; selects the system's default first if none is
    // selected yet, asking the print server for it. Throws "There is no
    // default printer currently selected".
    QPrinter& printer();
    // The same, with what the print server has just said of its printers.
    QPrinter& printer(const PrintServer::Printers& printers);
    bool hasPrinter() const { return m_printer != nullptr; }

    // Asks the print server for its printers (off the windows' thread, within
    // its bound). Throws "There is no default printer currently selected"
    // when it does not answer, or "Printing in progress" while a job of ours
    // waits on it.
    PrintServer::Printers askPrintServer();

    // Installed printers, as read at first need.
    const QStringList& printerNames();

    // Copies `settings` (a printer chosen in a dialog, with its settings) into
    // the selected printer.
    void select(const QPrinter& settings);

    // The print dialog's "Collate", as last confirmed (clear at first). It
    // stays with the dialog: the printer's own setting is not changed by it.
    bool collate() const { return m_collate; }
    void setCollate(bool collate) { m_collate = collate; }

    bool printing() const { return m_printing; }
    void setPrinting(bool printing) { m_printing = printing; }

    // Forgets everything (for tests that change the system's printers).
    void reset();

private:
    void note(const PrintServer::Printers& printers);

    std::unique_ptr<QPrinter> m_printer;
    QStringList m_names;
    bool m_namesRead = false;
    bool m_printing = false;
    bool m_collate = false;
};

// Copies what a print job uses from one printer object to another.
void copyPrinterSettings(QPrinter& to, const QPrinter& from);

// The driver options a job carries besides Qt's own settings (paper source,
// what the print dialog's properties page sets): read, set (an empty value
// removes it) and copy them.
QString jobOption(const QPrinter& printer, const char* name);
QStringList jobOptions(const QPrinter& printer); // name, value, name, value ...
void setJobOption(QPrinter& printer, const char* name, const QString& value);
void copyJobOptions(QPrinter& to, const QPrinter& from);

} // namespace toolkit
