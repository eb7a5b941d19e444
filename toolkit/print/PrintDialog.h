#pragma once

#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>

namespace toolkit {

// The print dialog: printer, its properties and the copies; no page range, no
// selection, no print to file. Qt's dialog sets the paper to the printer's
// default whenever its properties page is built, so this one opens that page
// on the printer's own paper and tells whether the user confirmed it.
class PrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    // Shows the dialog on the selected printer and its settings. OK makes the
    // chosen printer and settings the selected ones (true); Cancel changes
    // nothing (false). Throws "Printer selected is not valid" when the print
    // server stopped answering, "Printing in progress" while a job of ours
    // waits on it.
    static bool run(QWidget* parent);

    explicit PrintDialog(QPrinter* printer, QWidget* parent = nullptr);

    // True when the properties (paper, orientation ...) of the printer now
    // chosen were confirmed by the user, so that the layout the dialog wrote
    // into the printer is the user's and not the printer's default.
    bool propertiesConfirmed() const { return !m_confirmedProperties.isNull(); }

    // True when OK was refused because the print server did not answer.
    bool serverSilent() const { return m_serverSilent; }

    void setVisible(bool visible) override;
    // Qt's dialog asks the print server for the chosen printer on the
    // windows' thread when it is confirmed: it is confirmed only when the
    // server has just answered, and closed otherwise.
    void accept() override;

protected:
    bool event(QEvent* event) override;

private:
    void prepareProperties(QDialog* properties);
    void guardPrinterChoice();

    QPageLayout m_layout;
    QPointer<QDialog> m_confirmedProperties;
    bool m_serverSilent = false;
    int m_printerIndex = -1;
};

} // namespace toolkit
