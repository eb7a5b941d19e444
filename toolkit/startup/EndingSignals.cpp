#include "toolkit/startup/EndingSignals.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace toolkit {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipes' ends; the handler may use nothing but these and write(). The
// loop reads the first, the watch thread the second; a byte on the third
// tells the watch to stop.
int g_pipe[2] = {-1, -1};
int g_watch[2] = {-1, -1};
int g_stop[2] = {-1, -1};

extern "C" void noteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t watched = write(g_watch[1], &byte, 1);
    errno = saved;
}

// Waits for a signal; then gives the loop kGraceMs to end the program.
void watch(int signalled, int stop) {
    pollfd waiting[2] = {{signalled, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        const int ready = poll(waiting, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (waiting[1].revents & (POLLIN | POLLHUP)))
            return;
        if (waiting[0].revents)
            break;
    }
    QDeadlineTimer deadline(EndingSignals::kGraceMs);
    pollfd stopping{stop, POLLIN, 0};
    while (!deadline.hasExpired()) {
        const int ready = poll(&stopping, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            break;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

} // namespace

EndingSignals::EndingSignals(std::function<void()> onEnding, QObject* parent)
    : QObject(parent)
    , m_onEnding(std::move(onEnding)) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one at a time; without a pipe the signals keep their default
    if (pipe2(g_watch, O_CLOEXEC | O_NONBLOCK) == 0 && pipe2(g_stop, O_CLOEXEC) == 0) {
        try {
            m_watch = std::thread(watch, g_watch[0], g_stop[0]);
        } catch (const std::system_error&) {
            // no watch: the loop alone ends the program
        }
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndingSignals::drain);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        // Started under nohup: a hang-up is to be ignored, as asked.
        if (signal == SIGHUP && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

EndingSignals::~EndingSignals() {
    if (!m_notifier)
        return;
    for (int signal : kSignals) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        if (now.sa_handler == noteSignal)
            std::signal(signal, SIG_DFL);
    }
    delete m_notifier;
    if (m_watch.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(g_stop[1], &byte, 1);
        m_watch.join();
    }
    for (int* fds : {g_pipe, g_watch, g_stop}) {
        for (int i : {0, 1})
            if (fds[i] >= 0)
                close(fds[i]);
        fds[0] = fds[1] = -1;
    }
}

void EndingSignals::drain() {
    char bytes[64];
    bool ending = false;
    while (read(g_pipe[0], bytes, sizeof bytes) > 0)
        ending = true;
    if (ending && m_onEnding)
        m_onEnding();
}

} // namespace toolkit
