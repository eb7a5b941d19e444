#include "toolkit/print/JobHandover.h"

#include "toolkit/core/Error.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/print/CupsLibrary.h"
#include "toolkit/print/Logging.h"
#include "toolkit/print/PrintServer.h"
#include "toolkit/print/PrinterState.h"

#include <QDeadlineTimer>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <memory>
#include <sys/socket.h>
#include <vector>

namespace toolkit {

namespace {

std::function<void()>& beforeHandover() {
    static std::function<void()> hook;
    return hook;
}

// Everything the worker uses, owned by it.
struct Handover {
    PrintServer::Connection connection;
    QByteArray printer;
    QByteArray document;
    QList<QPair<QByteArray, QByteArray>> options;
    QDeadlineTimer deadline;
    // The outcome.
    bool accepted = false;
    QString reason;
};

// Called when the server has been silent for kHandoverSilence: gives up.
extern "C" int stopWaiting(http_t*, void* silent) {
    *static_cast<bool*>(silent) = true;
    return 0;
}

// Why the server did not take the job, in its own words where it gave any.
QString reason(const CupsLibrary& cups, bool silent) {
    const char* text = cups.lastErrorString();
    if (silent || cups.lastError() < IPP_STATUS_REDIRECTION_OTHER_SITE || !text || !*text)
        return QStringLiteral("The print server did not answer");
    return QString::fromUtf8(text);
}

// Creates the job on `http` alone: libcups' own cupsCreateJob looks the
// printer up again on a connection of its own, without our time limits.
int createJob(const CupsLibrary& cups, http_t* http, const QByteArray& printer,
              std::vector<cups_option_t>& options) {
    ipp_t* request = cups.newRequest(IPP_OP_CREATE_JOB);
    char uri[HTTP_MAX_URI];
    cups.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.port(),
                     "/printers/%s", printer.constData());
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   cups.user());
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
    for (ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_SUBSCRIPTION})
        cups.encodeOptions(request, int(options.size()), options.empty() ? nullptr : options.data(),
                           group);
    const QByteArray resource = "/printers/" + printer;
    ipp_t* response = cups.doRequest(http, request, resource.constData()); // takes `request`
    int job = 0;
    if (cups.lastError() < IPP_STATUS_REDIRECTION_OTHER_SITE)
        if (ipp_attribute_t* id = cups.findAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = cups.getInteger(id, 0);
    cups.deleteIpp(response);
    return job;
}

void handOver(Handover& h) {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable()) {
        h.reason = QStringLiteral("Printer selected is not valid");
        return;
    }
    PrintServer::use(h.connection);
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(),
                                1, int(kPrintServerBound.count()), nullptr);
    if (!http) {
        h.reason = reason(cups, false);
        return;
    }
    bool silent = false;
    cups.setTimeout(http, kHandoverSilence.count() / 1000.0, stopWaiting, &silent);
    std::vector<cups_option_t> options;
    for (auto& [name, value] : h.options)
        options.push_back({name.data(), value.data()});
    // No document name: the job shows in the queue without one.
    const int job = createJob(cups, http, h.printer, options);
    qCDebug(lcPrint) << "job" << job << "created on" << h.printer;
    bool sent = job > 0 && cups.startDocument(http, h.printer.constData(), job, nullptr,
                                              CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype at = 0; sent && at < h.document.size(); at += kChunk)
        sent = !h.deadline.hasExpired() &&
               cups.writeRequestData(http, h.document.constData() + at,
                                     size_t(std::min(kChunk, h.document.size() - at))) ==
                   HTTP_STATUS_CONTINUE;
    // Finishing reads the server's answer even after a failed write.
    const bool finished = job > 0 && cups.finishDocument(http, h.printer.constData()) <
                                         IPP_STATUS_REDIRECTION_OTHER_SITE;
    h.accepted = sent && finished;
    if (!h.accepted) {
        h.reason = reason(cups, silent);
        // A job that got only part of its document is not printed: it is
        // cancelled, or, on a silent server, left to the server, which
        // drops a job whose document never came.
        if (job > 0 && !silent)
            cups.cancelJob(http, h.printer.constData(), job, 0);
    }
    cups.close(http);
}

QByteArray pageSizeKey(const QPrinter& printer) {
    return printer.pageLayout().pageSize().key().toLocal8Bit();
}

} // namespace

JobHandover::JobHandover(const QPrinter& printer, QByteArray document)
    : m_printer(printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit())
    , m_document(std::move(document)) {
    // As Qt's CUPS printing gives them.
    const auto add = [this](const QByteArray& name, const QByteArray& value) {
        m_options.append(qMakePair(name, value));
    };
    add("media", pageSizeKey(printer));
    const int copies = printer.copyCount();
    if (copies > 1)
        add("copies", QByteArray::number(copies));
    if (copies > 1 && printer.collateCopies())
        add("Collate", "True");
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait)
        add("landscape", "");
    // Qt's engine made the document itself grey; the server does it here.
    if (printer.colorMode() == QPrinter::GrayScale)
        add("print-color-mode", "monochrome");
    const QStringList driverOptions = jobOptions(printer);
    for (qsizetype i = 0; i + 1 < driverOptions.size(); i += 2)
        add(driverOptions[i].toLocal8Bit(), driverOptions[i + 1].toLocal8Bit());
}

void JobHandover::setBeforeHandover(std::function<void()> hook) {
    beforeHandover() = std::move(hook);
}

void JobHandover::run() {
    if (beforeHandover())
        beforeHandover()();
    auto handover = std::make_shared<Handover>();
    handover->connection = PrintServer::connection();
    handover->printer = m_printer;
    handover->document = m_document;
    handover->options = m_options;
    handover->deadline = QDeadlineTimer(kHandoverBound);
    // The worker ends within its own bounds; this one is a safety net.
    switch (
        OffThread::call([handover] { handOver(*handover); }, kHandoverBound + kHandoverSilence)) {
    case OffThread::Outcome::Done:
        if (!handover->accepted) {
            qCDebug(lcPrint) << "job for" << m_printer << "refused:" << handover->reason;
            throw Error(handover->reason);
        }
        qCDebug(lcPrint) << "job for" << m_printer << "handed over," << m_document.size()
                         << "bytes";
        return;
    case OffThread::Outcome::TimedOut:
        qCDebug(lcPrint) << "job for" << m_printer << "not taken in time";
        throw Error(QStringLiteral("The print server did not take the job"));
    case OffThread::Outcome::Ending:
        break;
    }
    throw Abort();
}

} // namespace toolkit
