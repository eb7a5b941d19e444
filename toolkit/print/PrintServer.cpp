#include "toolkit/print/PrintServer.h"

#include "toolkit/Error.h"
#include "toolkit/print/CupsLibrary.h"
#include "toolkit/print/WorkerCall.h"

#include <memory>
#include <sys/socket.h>

namespace toolkit {

namespace {

// Turns down the request once the server has been silent for the bound.
extern "C" int giveUp(http_t*, void* silent) {
    *static_cast<bool*>(silent) = true;
    return 0;
}

struct Asked {
    PrintServer::Connection connection;
    std::optional<PrintServer::Printers> answer;
};

void ask(Asked& asked) {
    const CupsLibrary& cups = CupsLibrary::instance();
    if (!cups.usable())
        return;
    PrintServer::use(asked.connection);
    http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(),
                                1, int(kPrintServerBound.count()), nullptr);
    if (!http)
        return;
    bool silent = false;
    cups.setTimeout(http, kPrintServerBound.count() / 1000.0, giveUp, &silent);
    cups_dest_t* dests = nullptr;
    const int count = cups.getDests(http, &dests);
    const ipp_status_t status = cups.lastError();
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
    cups.freeDests(count, dests);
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
    cups.setServer(connection.server.isEmpty() ? nullptr : connection.server.constData());
    cups.setUser(connection.user.isEmpty() ? nullptr : connection.user.constData());
}

std::optional<PrintServer::Printers> PrintServer::printers() {
    auto asked = std::make_shared<Asked>();
    asked->connection = connection();
    // The worker's own bound ends it soon after ours.
    switch (WorkerCall::run([asked] { ask(*asked); }, kPrintServerBound + kPrintServerBound / 3)) {
    case WorkerCall::Outcome::Done:
        return asked->answer;
    case WorkerCall::Outcome::TimedOut:
        return std::nullopt;
    case WorkerCall::Outcome::Ending:
        break;
    }
    throw Abort();
}

} // namespace toolkit
