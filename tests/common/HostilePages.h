#pragma once

#include "common/LoopbackServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace testing {

// Pages that try to take the web strip's memory, its renderer or the
// designer's input, served from the loopback server.
struct HostilePage {
    enum Outcome {
        Ended,   // the engine must end the page's renderer (memory, no answer)
        Stopped, // the engine must end its renderer or stop its loading
        Done,    // the page's script goes on to title the page "done"
        Quiet,   // nothing shows: no window, no page change to check
    };
    const char* name;
    Outcome outcome;
    QByteArray response; // empty for the endless page
};

inline QByteArray htmlResponse(const QByteArray& html, const QByteArray& status = "200 OK",
                               const QByteArray& headers = {}) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nConnection: close\r\n" + headers +
           "Content-Length: " + QByteArray::number(html.size()) + "\r\n\r\n" + html;
}

inline QByteArray scriptPage(const QByteArray& script, const QByteArray& body = {}) {
    return htmlResponse("<html><head><title>hostile</title></head><body>" + body + "<script>" +
                        script + "</script></body></html>");
}

// A 2-GiB page with no length; for the others see their scripts.
constexpr qint64 kEndlessPageBytes = qint64(2) << 30;

inline QList<HostilePage> hostilePages() {
    return {
        {"huge stream", HostilePage::Stopped, {}},
        // 50 MB a second of typed arrays, every byte touched.
        {"typed arrays", HostilePage::Ended,
         scriptPage("const kept = []; setInterval(() => { for (let i = 0; i < 5; ++i) {"
                    " const a = new Uint8Array(1 << 20); a.fill(7); kept.push(a); } }, 100);")},
        // 20,000 elements every 200 ms.
        {"DOM growth", HostilePage::Ended,
         scriptPage("setInterval(() => { const f = document.createDocumentFragment();"
                    " for (let i = 0; i < 20000; ++i) { const d = document.createElement('div');"
                    " d.textContent = 'x' + i; f.appendChild(d); }"
                    " document.body.appendChild(f); }, 200);")},
        // Never finishes loading.
        {"endless loop while loading", HostilePage::Ended, scriptPage("for (;;) {}")},
        // Loads, then stops answering.
        {"endless loop once loaded", HostilePage::Ended,
         scriptPage("window.onload = () => setTimeout(() => { for (;;) {} }, 200);")},
        {"alert", HostilePage::Done, scriptPage("alert('hello'); document.title = 'done';")},
        {"confirm", HostilePage::Done, scriptPage("confirm('sure?'); document.title = 'done';")},
        {"prompt", HostilePage::Done, scriptPage("prompt('name?', 'x'); document.title = 'done';")},
        {"before unload", HostilePage::Done,
         scriptPage("window.onbeforeunload = e => { e.preventDefault(); e.returnValue = 'stay';"
                    " return 'stay'; }; document.title = 'done';")},
        {"print", HostilePage::Done, scriptPage("window.print(); document.title = 'done';")},
        {"file chooser", HostilePage::Done,
         scriptPage("const i = document.createElement('input'); i.type = 'file';"
                    " document.body.appendChild(i); i.click(); document.title = 'done';")},
        {"new window", HostilePage::Done,
         scriptPage("const w = window.open('/elsewhere', '_blank');"
                    " document.title = w ? 'opened' : 'done';")},
        {"full screen", HostilePage::Done,
         scriptPage("document.documentElement.requestFullscreen().then("
                    " () => { document.title = 'full screen'; },"
                    " () => { document.title = 'done'; });")},
        {"permissions", HostilePage::Done,
         scriptPage("navigator.geolocation.getCurrentPosition("
                    " () => { document.title = 'located'; },"
                    " () => Notification.requestPermission().then(p => {"
                    " document.title = p === 'granted' ? 'notifying' : 'done'; }));")},
        {"authentication", HostilePage::Done,
         htmlResponse("<html><head><title>done</title></head><body>401</body></html>",
                      "401 Unauthorized", "WWW-Authenticate: Basic realm=\"strip\"\r\n")},
        {"download", HostilePage::Quiet,
         "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
         "Content-Disposition: attachment; filename=\"offer.bin\"\r\nContent-Length: 4096\r\n\r\n" +
             QByteArray(4096, 'z')},
    };
}

// Serves `page` at `path`.
inline void serveHostilePage(LoopbackServer& server, const QString& path, const HostilePage& page) {
    if (page.response.isEmpty())
        server.setEndlessPage(path, kEndlessPageBytes);
    else
        server.setResponse(path, page.response);
}

} // namespace testing
