#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>

class QPrinter;

namespace toolkit {

// Hands a finished document (PDF) to the print server as one job of the
// printer selected in a QPrinter, with the options Qt's own CUPS printing
// gives it (paper, copies, collation, sides, orientation and the driver
// options the dialogs set), from a thread of its own: the windows go on
// meanwhile. The job is handed over whole or not at all; one the server
// takes and queues, even on a stopped printer, has succeeded.
class JobHandover {
public:
    // Reads everything the job needs from `printer` (on the windows' thread).
    JobHandover(const QPrinter& printer, QByteArray document);

    // Hands the job over. Throws the server's reason when it refuses the job
    // or stops answering on the way, and Abort when the program ends
    // meanwhile (the job is then left unfinished, so never printed).
    void run();

    // The options, as name and value, in the order they are sent.
    const QList<QPair<QByteArray, QByteArray>>& options() const { return m_options; }

    // For tests: runs on the windows' thread just before the hand-over starts.
    static void setBeforeHandover(std::function<void()> hook);

private:
    QByteArray m_printer;
    QByteArray m_document;
    QList<QPair<QByteArray, QByteArray>> m_options;
};

// How long the print server may stay silent during a hand-over, and how long
// the whole hand-over may take.
inline constexpr std::chrono::milliseconds kHandoverSilence{5000};
inline constexpr std::chrono::milliseconds kHandoverBound{60000};

} // namespace toolkit
