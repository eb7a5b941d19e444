#include "toolkit/startup/EndingSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace toolkit {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends; the handler may use nothing but these and write().
int g_pipe[2] = {-1, -1};

extern "C" void noteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

EndingSignals::EndingSignals(std::function<void()> onEnding, QObject* parent)
    : QObject(parent)
    , m_onEnding(std::move(onEnding)) {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one at a time; without a pipe the signals keep their default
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
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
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
