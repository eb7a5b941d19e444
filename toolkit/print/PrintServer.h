#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace toolkit {

// The print server (CUPS), asked off the windows' thread within a bound:
// a server that has stopped answering costs the windows at most the bound,
// never a freeze.
class PrintServer {
public:
    // The server's printers ("name" or "name/instance", as Qt names them) and
    // the user's default among them.
    struct Printers {
        QStringList names;
        QString defaultName;
    };

    // Asks the server for its printers; nothing when it cannot be reached or
    // does not answer within kAnswerBound. Throws Abort when the program ends
    // meanwhile.
    static std::optional<Printers> printers();

    // Whether the server has the printer `name` ("name" or "name/instance"):
    // one small request, where printers() reads every printer's settings.
    // Nothing when the server cannot be reached or does not answer within
    // kPrintServerBound. Throws Abort when the program ends meanwhile.
    static std::optional<bool> hasPrinter(const QString& name);

    // Where the windows' thread finds the server and as whom it prints (its
    // own settings, which a worker thread takes over).
    struct Connection {
        QByteArray server;
        QByteArray user;
    };
    static Connection connection();
    // Makes the calling thread use `connection`.
    static void use(const Connection& connection);
};

// How long the print server may take to answer one request.
inline constexpr std::chrono::milliseconds kPrintServerBound{3000};

} // namespace toolkit
