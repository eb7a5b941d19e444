/*
 * Asks CUPS, on a worker thread through OffThread::call, either for its list of printers or
 * whether one queue exists. Each query copies the windows' thread's server and user into a shared
 * struct. The worker adopts them, connects with kPrintServerBound as both the connect and the
 * request limit, and fills an optional result only when the server answered in time. The caller
 * returns that optional when the work is done, nothing on a timeout, and throws Abort when the
 * program is ending.
 */
#include "toolkit/print/PrintServer.h"

#include "toolkit/core/Error.h"
#include "toolkit/core/OffThread.h"
#include "toolkit/print/CupsLibrary.h"
#include "toolkit/print/Logging.h"

#include <memory>
#include <sys/socket.h>

namespace toolkit {

namespace {

// Turns down the request once the server has been silent for the bound.
extern "C" int giveUp(http_t*, void* silent) {
    *static_cast<bool*>(silent) = true;
    // Returning zero lets the request fail instead of waiting again; the flag makes ask() and
    // look() drop whatever came back.
    return 0;
}

// Filled by the worker. answer stays empty when the library is unusable, the server is unreachable
// or silent, or the status is an error other than not found.
struct Asked {
    PrintServer::Connection connection;
    std::optional<PrintServer::Printers> answer;
};

// A connection to the server of `connection` that gives up once the server
// has been silent for the bound (and then sets `silent`); none when the server
// cannot be reached.
http_t* connectTo(const CupsLibrary& cups, const PrintServer::Connection& connection,
                  bool* silent) {
    // The worker thread takes over the windows' thread's server and user before it connects.
    PrintServer::use(connection);
    qCDebug(lcPrint) << "asking the print server" << cups.server() << "port" << cups.port();
    // Both waits use the bound: 3000 ms to connect, and 3.0 seconds per request through
    // setTimeout.
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(),
                                1, int(kPrintServerBound.count()), nullptr);
    if (http)
        cups.setTimeout(http, kPrintServerBound.count() / 1000.0, giveUp, silent);
    else
        qCDebug(lcPrint) << "the print server cannot be reached";
    return http;
}

void ask(Asked& asked) {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable())
        return;
    bool silent = false;
    http_t* http = connectTo(cups, asked.connection, &silent);
    if (!http)
        return;
    cups_dest_t* dests = nullptr;
    const int count = cups.getDests(http, &dests);
    const ipp_status_t status = cups.lastError();
    qCDebug(lcPrint) << "printers:" << count << "status" << Qt::hex << int(status) << "silent"
                     << silent;
    // A server without printers answers "not found".
    if (!silent && (count > 0 || status < IPP_STATUS_REDIRECTION_OTHER_SITE ||
                    status == IPP_STATUS_ERROR_NOT_FOUND)) {
        PrintServer::Printers printers;
        for (int i = 0; i < count; ++i) {
            QString name = QString::fromLocal8Bit(dests[i].name);
            if (dests[i].instance)
                name += QLatin1Char('/') + QString::fromLocal8Bit(dests[i].instance);
            printers.names << name;
            if (dests[i].is_default)
                printers.defaultName = name;
        }
        asked.answer = std::move(printers);
    }
    // Once connected, the list is freed and the connection closed in every case, whether the
    // answer is kept or not.
    cups.freeDests(count, dests);
    cups.close(http);
}

struct Looked {
    PrintServer::Connection connection;
    QByteArray queue;
    std::optional<bool> found;
};

void look(Looked& looked) {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable())
        return;
    bool silent = false;
    http_t* http = connectTo(cups, looked.connection, &silent);
    if (!http)
        return;
    ipp_t* request = cups.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    cups.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.port(),
                     "/printers/%s", looked.queue.constData());
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   cups.user());
    cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "printer-name");
    ipp_t* response = cups.doRequest(http, request, "/"); // takes the request
    const ipp_status_t status = cups.lastError();
    qCDebug(lcPrint) << "printer" << looked.queue << "status" << Qt::hex << int(status) << "silent"
                     << silent;
    // found stays empty on any other error, so a finished look can still return nothing.
    if (!silent && response && status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        looked.found = true;
    else if (!silent && status == IPP_STATUS_ERROR_NOT_FOUND)
        looked.found = false;
    cups.deleteIpp(response);
    cups.close(http);
}

} // namespace

PrintServer::Connection PrintServer::connection() {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable())
        return {};
    return {QByteArray(cups.server()), QByteArray(cups.user())};
}

void PrintServer::use(const Connection& connection) {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable())
        return;
    // An empty field passes null, which sends the thread back to the library's own default.
    cups.setServer(connection.server.isEmpty() ? nullptr : connection.server.constData());
    cups.setUser(connection.user.isEmpty() ? nullptr : connection.user.constData());
}

std::optional<PrintServer::Printers> PrintServer::printers() {
    // Shared so that the worker can still write into it after this call has stopped waiting.
    auto asked = std::make_shared<Asked>();
    asked->connection = connection();
    // The worker's own bound ends it soon after ours.
    switch (OffThread::call([asked] { ask(*asked); }, kPrintServerBound + kPrintServerBound / 3)) {
    case OffThread::Outcome::Done:
        // Can still be nothing: a finished worker leaves answer empty when it got no usable reply.
        return asked->answer;
    case OffThread::Outcome::TimedOut:
        qCDebug(lcPrint) << "the print server did not answer in time (printers)";
        return std::nullopt;
    case OffThread::Outcome::Ending:
        break;
    }
    // Reached only on Ending.
    throw Abort();
}

std::optional<bool> PrintServer::hasPrinter(const QString& name) {
    auto looked = std::make_shared<Looked>();
    looked->connection = connection();
    // An instance ("name/instance") is the user's set of options on a queue.
    looked->queue = name.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    if (looked->queue.isEmpty())
        return false;
    switch (
        OffThread::call([looked] { look(*looked); }, kPrintServerBound + kPrintServerBound / 3)) {
    case OffThread::Outcome::Done:
        return looked->found;
    case OffThread::Outcome::TimedOut:
        qCDebug(lcPrint) << "the print server did not answer in time (printer" << name << ")";
        return std::nullopt;
    case OffThread::Outcome::Ending:
        break;
    }
    throw Abort();
}

} // namespace toolkit
