#include "toolkit/web/ConnectivityProbe.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Plain sockets and the system resolver: the probe runs at every start, and
// Qt's network library (with the Kerberos and proxy libraries it brings) would
// be loaded for nothing else.

namespace toolkit {

namespace {

struct Address {
    int family = 0;
    sockaddr_storage storage{};
    socklen_t length = 0;
};

int remainingMs(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

std::vector<Address> resolve(const QByteArray& host, const QByteArray& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
        return {};
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, freeaddrinfo);
    std::vector<Address> addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        address.family = a->ai_family;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses.push_back(address);
    }
    return addresses;
}

// Resolves `host` without waiting past `deadline`. The system resolver cannot
// be interrupted, so it runs on a thread of its own; a lookup that outlives
// the deadline finishes there and its answer is dropped.
std::vector<Address> lookUp(const QByteArray& host, const QByteArray& port,
                            const QDeadlineTimer& deadline) {
    auto answer = std::make_shared<std::promise<std::vector<Address>>>();
    std::future<std::vector<Address>> pending = answer->get_future();
    std::thread([host, port, answer] { answer->set_value(resolve(host, port)); }).detach();
    if (pending.wait_for(std::chrono::milliseconds(remainingMs(deadline))) !=
        std::future_status::ready)
        return {};
    return pending.get();
}

// A TCP connection to `address`, given up at `deadline`.
bool connects(const Address& address, const QDeadlineTimer& deadline) {
    const int fd = socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&waiting, 1, remainingMs(deadline));
        } while (ready < 0 && errno == EINTR && !deadline.hasExpired());
        int error = 0;
        socklen_t size = sizeof error;
        connected =
            ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
    return connected;
}

} // namespace

bool probeConnection(const QUrl& url, int timeoutMs) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    // Bracketless, as the resolver wants IPv6 literals.
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    for (const Address& address : lookUp(host, QByteArray::number(port), deadline)) {
        if (deadline.hasExpired())
            break;
        if (connects(address, deadline))
            return true;
    }
    return false;
}

} // namespace toolkit
