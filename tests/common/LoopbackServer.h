#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 for the web tests: every path answers
// with a page titled after it ("/ad/3.php" → "Ad 3"), and the paths asked
// for are recorded in order. A path may be given an answer of its own: a
// whole response as it stands, or an HTML page that never ends.
class LoopbackServer : public QTcpServer {
    Q_OBJECT
public:
    explicit LoopbackServer(QObject* parent = nullptr);

    QString base() const; // "http://127.0.0.1:<port>"
    QStringList requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // `path` answers with `response`: status line, headers and body.
    void setResponse(const QString& path, const QByteArray& response);
    // `path` answers with an HTML page of no stated length that goes on
    // with more text as fast as it is read, up to `bytes` in all.
    void setEndlessPage(const QString& path, qint64 bytes);
    // `path` answers with the titled page again.
    void clearResponse(const QString& path);
    // The bytes of endless pages sent so far.
    qint64 streamed() const { return m_streamed; }

signals:
    void requested(const QString& path);

private:
    struct Answer {
        QByteArray response;
        qint64 endlessBytes = 0;
    };
    void serve();
    void stream(QTcpSocket* socket, qint64 left);

    QStringList m_requests;
    QHash<QString, Answer> m_answers;
    qint64 m_streamed = 0;
};
