#pragma once

#include <QUrl>
#include <stop_token>

namespace toolkit {

// Whether the host of `url` can be reached now: a TCP connection to its port
// (80 for http), name resolution included. Bounded: it never takes much
// longer than `timeoutMs`, whatever the network does, and it gives up at
// once (answering false) when `stop` is requested. It blocks the calling
// thread; the windows use ProbeRunner, which runs it on a thread of its own.
bool probeConnection(const QUrl& url, int timeoutMs = 3000, std::stop_token stop = {});

} // namespace toolkit
