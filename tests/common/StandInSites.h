#pragma once

#include "Unit1/Unit1.h"
#include "common/Forms.h"
#include "common/LoopbackServer.h"
#include "toolkit/web/Sites.h"

#include <QTcpServer>
#include <QTest>
#include <QUrl>

namespace testing {

// The strip's sites stood in for on 127.0.0.1: a loopback server for the
// pages, and a port where nothing listens for the probe of a machine that is
// to look offline.
class StandInSites {
public:
    StandInSites() {
        QTcpServer closed;
        if (closed.listen(QHostAddress::LocalHost, 0))
            m_closedPort = closed.serverPort();
        // closed again here: nothing listens there any more
    }

    bool isReady() const { return m_server.isListening() && m_closedPort != 0; }
    LoopbackServer& server() { return m_server; }
    quint16 closedPort() const { return m_closedPort; }

    // Points the program's sites here; the probe answers only when online.
    void setOnline(bool online) {
        setProbe(QUrl(online ? m_server.base() + QStringLiteral("/")
                             : QStringLiteral("http://127.0.0.1:%1/").arg(m_closedPort)));
    }

    // Points the program's sites here, with the probe going to `probe`.
    void setProbe(const QUrl& probe) {
        toolkit::Sites::setForTesting({probe, QUrl(m_server.base()),
                                       QUrl(m_server.base() + QStringLiteral("/dir")),
                                       QStringLiteral("morvane@morvane.example")});
    }

    // Shows the main window as the program does (new windows: the page
    // counter from zero), against these sites; false when the window never
    // showed.
    bool start(Forms& forms, bool online) {
        setOnline(online);
        m_server.clearRequests();
        forms.create();
        forms.form1()->show();
        return QTest::qWaitForWindowExposed(forms.form1());
    }

private:
    LoopbackServer m_server;
    quint16 m_closedPort = 0;
};

} // namespace testing
