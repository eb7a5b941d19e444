#include "toolkit/web/ConnectivityProbe.h"

#include "toolkit/core/OffThread.h"
#include "toolkit/web/Logging.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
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

// The answer of a lookup, handed from the resolver's thread to the waiting one.
struct Lookup {
    std::mutex mutex;
    std::condition_variable_any done;
    std::optional<std::vector<Address>> addresses;
};

// Resolves `host` without waiting past `deadline` or a request to stop. The
// system resolver cannot be interrupted, so it runs on a worker (OffThread)
// that owns copies of everything it uses; a lookup that outlives the wait
// finishes there and its answer is dropped.
std::vector<Address> lookUp(const QByteArray& host, const QByteArray& port,
                            const QDeadlineTimer& deadline, std::stop_token stop) {
    auto lookup = std::make_shared<Lookup>();
    const QFuture<void> started = OffThread::run([host, port, lookup] {
        std::vector<Address> found = resolve(host, port);
        const std::lock_guard lock(lookup->mutex);
        lookup->addresses = std::move(found);
        lookup->done.notify_all();
    });
    if (started.isFinished()) {
        const std::lock_guard lock(lookup->mutex);
        if (!lookup->addresses) {
            qCWarning(lcProbe).noquote()
                << "lookup of" << host.constData() << "could not start: no thread";
            return {};
        }
    }
    std::unique_lock lock(lookup->mutex);
    lookup->done.wait_for(lock, stop, std::chrono::milliseconds(remainingMs(deadline)),
                          [&] { return lookup->addresses.has_value(); });
    return lookup->addresses.value_or(std::vector<Address>{});
}

// A descriptor that becomes readable once `stop` is requested, for poll().
class StopSignal {
public:
    explicit StopSignal(std::stop_token stop)
        : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
        , m_wake(std::move(stop), Wake{m_fd}) {}
    ~StopSignal() {
        if (m_fd >= 0)
            close(m_fd);
    }
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    int fd() const { return m_fd; }

private:
    struct Wake {
        int fd;
        void operator()() const {
            const std::uint64_t one = 1;
            if (fd >= 0) [[maybe_unused]]
                const ssize_t written = write(fd, &one, sizeof one);
        }
    };
    int m_fd;
    std::stop_callback<Wake> m_wake;
};

// A TCP connection to `address`, given up at `deadline` or when `stop` is
// requested.
bool connects(const Address& address, const QDeadlineTimer& deadline, std::stop_token stop) {
    const int fd = socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool connected = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        const StopSignal stopped(stop);
        pollfd waiting[2] = {{fd, POLLOUT, 0}, {stopped.fd(), POLLIN, 0}};
        const nfds_t count = stopped.fd() >= 0 ? 2 : 1;
        int ready;
        do {
            ready = poll(waiting, count, remainingMs(deadline));
        } while (ready < 0 && errno == EINTR && !deadline.hasExpired());
        int error = 0;
        socklen_t size = sizeof error;
        connected = ready > 0 && waiting[0].revents != 0 && !stop.stop_requested() &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
    return connected;
}

} // namespace

bool probeConnection(const QUrl& url, int timeoutMs, std::stop_token stop) {
    if (!url.isValid() || url.host().isEmpty()) {
        qCDebug(lcProbe).noquote() << "no host to probe in" << url.toDisplayString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    // Bracketless, as the resolver wants IPv6 literals.
    const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    const std::vector<Address> addresses = lookUp(host, QByteArray::number(port), deadline, stop);
    if (addresses.empty()) {
        qCDebug(lcProbe).noquote()
            << host.constData()
            << (deadline.hasExpired() ? "not resolved in time" : "not resolved");
        return false;
    }
    for (const Address& address : addresses) {
        if (deadline.hasExpired() || stop.stop_requested())
            break;
        if (connects(address, deadline, stop)) {
            qCDebug(lcProbe).noquote() << "connected to" << host.constData() << "port" << port;
            return true;
        }
    }
    if (stop.stop_requested())
        qCDebug(lcProbe).noquote() << "probe of" << host.constData() << "stopped";
    else if (deadline.hasExpired())
        qCDebug(lcProbe).noquote()
            << "probe of" << host.constData() << "timed out after" << timeoutMs << "ms";
    else
        qCDebug(lcProbe).noquote() << "no connection to" << host.constData() << "port" << port;
    return false;
}

} // namespace toolkit
