#include "SpoolerReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace printfixture {

// The job's attributes as the scheduler reports them over IPP.
ipp_t* jobAttributes(int jobId) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
}

// The job's lines of the server's log (MORVANE_CUPS_LOG) that tell what went
// wrong: the scheduler logs each step of a job, and the filters' and the
// backend's complaints, once the job failed.
static QStringList serverLogOfJob(int jobId) {
    QFile file(qEnvironmentVariable("MORVANE_CUPS_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression trouble(
        QStringLiteral("error|unable|denied|fail|could not|can't|cannot|not found|no such|"
                       "stopped|status [1-9]|signal"),
        QRegularExpression::CaseInsensitiveOption);
    const QString tag = QStringLiteral("[Job %1] ").arg(jobId);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype at = line.indexOf(tag);
        if (at < 0)
            continue;
        const QString message = line.mid(at + tag.size());
        if (!message.startsWith(u"envp[") && !message.startsWith(u"argv[") &&
            trouble.match(message).hasMatch())
            lines << message;
    }
    return lines;
}

// cups-pdf's errors for a job, from its own log beside the server's
// (cups-pdf-<queue>_log): each run of the backend starts with its
// configuration and names the job's file; Ghostscript's end is told too.
static QStringList cupsPdfLogOfJob(int jobId) {
    const QDir logs = QFileInfo(qEnvironmentVariable("MORVANE_CUPS_LOG")).dir();
    const QString file = QStringLiteral("-job_%1.pdf").arg(jobId);
    QStringList lines;
    for (const QString& name : logs.entryList({QStringLiteral("cups-pdf-*_log")}, QDir::Files)) {
        QFile log(logs.filePath(name));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(log.readAll());
        for (const QString& run : text.split(QStringLiteral("*** Final Configuration ***"))) {
            if (!run.contains(file))
                continue;
            for (const QString& line : run.split(u'\n'))
                if (line.contains(u"[ERROR]") || line.contains(u"ghostscript has finished"))
                    lines << line;
        }
    }
    return lines;
}

// What the logs say of a job, for a failure's message.
QString logOfJob(int jobId) {
    constexpr int kept = 8;
    const auto last = [](const QStringList& lines) {
        return lines.mid(std::max<qsizetype>(0, lines.size() - kept)).join(u"\n  ");
    };
    const QString serverLog = qEnvironmentVariable("MORVANE_CUPS_LOG");
    QString text;
    if (const QStringList lines = serverLogOfJob(jobId); !lines.isEmpty())
        text += QStringLiteral("\n%1:\n  ").arg(serverLog) + last(lines);
    if (const QStringList lines = cupsPdfLogOfJob(jobId); !lines.isEmpty())
        text += QStringLiteral("\ncups-pdf's log beside it:\n  ") + last(lines);
    return text;
}

namespace {

QString keywords(ipp_attribute_t* a) {
    QStringList words;
    for (int i = 0; i < ippGetCount(a); ++i)
        words << QString::fromUtf8(ippGetString(a, i, nullptr));
    return words.join(u", ");
}

QString text(ipp_t* response, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_TEXT);
    return a ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
}

// Why the queue at `printerUri` stopped; empty while it takes jobs.
QString whyQueueStopped(const char* printerUri) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString why;
    if (ippGetInteger(ippFindAttribute(response, "printer-state", IPP_TAG_ENUM), 0) ==
        IPP_PSTATE_STOPPED)
        why = QStringLiteral("its queue stopped: %1 (%2)")
                  .arg(text(response, "printer-state-message"),
                       keywords(
                           ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)));
    ippDelete(response);
    return why;
}

} // namespace

JobProgress progressOf(int jobId) {
    ipp_t* response = jobAttributes(jobId);
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    JobProgress progress;
    if (!state) {
        progress.state = QStringLiteral("job %1 is unknown to the spooler: %2")
                             .arg(jobId)
                             .arg(QString::fromUtf8(cupsLastErrorString()));
        progress.failed = true;
        ippDelete(response);
        return progress;
    }
    const int value = ippGetInteger(state, 0);
    ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD);
    progress.state = QStringLiteral("job %1 is %2 (%3): \"%4\"")
                         .arg(jobId)
                         .arg(QString::fromUtf8(ippEnumString("job-state", value)),
                              keywords(reasons), text(response, "job-printer-state-message"));
    switch (value) {
    case IPP_JSTATE_COMPLETED:
        progress.completed = true;
        // A filter that failed may still leave the backend a (blank) page.
        progress.failed = ippContainsString(reasons, "job-completed-with-errors");
        break;
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        progress.failed = true;
        break;
    default: // pending or printing: fine unless its queue stopped
        if (ipp_attribute_t* uri = ippFindAttribute(response, "job-printer-uri", IPP_TAG_URI)) {
            const QString stopped = whyQueueStopped(ippGetString(uri, 0, nullptr));
            progress.failed = !stopped.isEmpty();
            if (progress.failed)
                progress.state += QStringLiteral(", and ") + stopped;
        }
    }
    ippDelete(response);
    return progress;
}

} // namespace printfixture
