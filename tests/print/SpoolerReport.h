#pragma once

#include <QString>
#include <cups/cups.h>

// What the private CUPS server and its logs say of a print job.
namespace printfixture {

// The job's attributes as the scheduler reports them over IPP (to ippDelete).
ipp_t* jobAttributes(int jobId);

// Where a job is in the spooler.
struct JobProgress {
    QString state; // as the spooler tells it: state, reasons and message
    bool completed = false;
    // It will never print right: stopped, held, cancelled, aborted, completed
    // with errors, unknown, or waiting on a stopped queue.
    bool failed = false;
};
JobProgress progressOf(int jobId);

// What the logs say of a job, for a failure's message: its lines of the
// server's error_log (MORVANE_CUPS_LOG) that tell of trouble, and cups-pdf's
// errors for it.
QString logOfJob(int jobId);

} // namespace printfixture
