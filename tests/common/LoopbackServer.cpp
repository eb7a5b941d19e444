/*
 * Answers each HTTP request on the loopback port by the path in its request line: a path given its
 * own response gets it as it stands, an endless page gets an HTML head with no length followed by
 * text written as the socket drains, and any other path gets a page titled after it. Sockets are
 * answered once their head is complete and deleted on disconnecting; every path but /favicon.ico
 * is recorded and announced after its answer is written.
 */
#include "common/LoopbackServer.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <memory>

namespace {

constexpr qint64 kChunk = 256 * 1024;
// What an endless page's socket may hold unsent before more is written.
constexpr qint64 kQueued = 4 * kChunk;

QByteArray titledPage(const QString& path) {
    // Static, so the pattern is built once: "/ad/3.php" gives "Ad 3", while "/ad/x.php" or
    // "/other" give "Page".
    static const QRegularExpression ad(QStringLiteral("^/ad/(\\d+)\\.php$"));
    const auto m = ad.match(path);
    const QByteArray title = m.hasMatch() ? "Ad " + m.captured(1).toLatin1() : "Page";
    const QByteArray body =
        "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

LoopbackServer::LoopbackServer(QObject* parent)
    : QTcpServer(parent) {
    // Port 0 lets the system choose a free port, which base() reads back through serverPort().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, &LoopbackServer::serve);
}

QString LoopbackServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void LoopbackServer::setResponse(const QString& path, const QByteArray& response) {
    m_answers.insert(path, Answer{response, 0});
}

void LoopbackServer::setEndlessPage(const QString& path, qint64 bytes) {
    m_answers.insert(path, Answer{{}, bytes});
}

void LoopbackServer::clearResponse(const QString& path) {
    m_answers.remove(path);
}

void LoopbackServer::serve() {
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Peeking leaves the bytes queued, so a head that arrives over several readyRead
            // signals is seen whole on the last one; only its first 8192 bytes are searched.
            const QByteArray head = socket->peek(8192);
            if (!head.contains("\r\n\r\n"))
                return;
            // Discards the request, so that later bytes on this socket are not taken for the same
            // head again.
            socket->readAll();
            // "GET /ad/3.php HTTP/1.1" split on spaces gives "/ad/3.php"; a line without a space
            // gives an empty path.
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            const auto answer = m_answers.constFind(path);
            if (answer == m_answers.cend()) {
                socket->write(titledPage(path));
                socket->disconnectFromHost();
            } else if (answer->endlessBytes > 0) {
                // No Content-Length, so the page ends only when the server disconnects.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                              "\r\n<html><head><title>Endless</title></head><body>");
                stream(socket, answer->endlessBytes);
            } else {
                socket->write(answer->response);
                socket->disconnectFromHost();
            }
            if (path != u"/favicon.ico") {
                m_requests << path;
                emit requested(path);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Writes the endless page's text as the reader takes it, never more than a
// few chunks ahead.
void LoopbackServer::stream(QTcpSocket* socket, qint64 left) {
    // Shared by every call of more, so each call goes on from where the last one stopped.
    auto remaining = std::make_shared<qint64>(left);
    auto more = [this, socket, remaining] {
        static const QByteArray text = [] {
            // Each paragraph is 1028 bytes, and 255 of them make 262,140 bytes, just under kChunk.
            QByteArray paragraph = "<p>" + QByteArray(1020, 'x') + "</p>\n";
            return paragraph.repeated(int(kChunk / paragraph.size()));
        }();
        // Stops once kQueued bytes wait unsent; the next bytesWritten calls more again, so the
        // page grows only as fast as it is read.
        while (*remaining > 0 && socket->bytesToWrite() < kQueued &&
               socket->state() == QAbstractSocket::ConnectedState) {
            const QByteArray piece = text.left(int(std::min<qint64>(*remaining, text.size())));
            socket->write(piece);
            *remaining -= piece.size();
            m_streamed += piece.size();
        }
        // disconnectFromHost waits for pending bytes to be written, so the last pieces still
        // arrive.
        if (*remaining <= 0)
            socket->disconnectFromHost();
    };
    // With the socket as context, this connection ends with the socket.
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}
