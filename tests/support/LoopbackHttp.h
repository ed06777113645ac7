/*
 * Serves fixed HTTP replies on the loopback interface for tests. A test fills `replies` by request
 * path and points a client at url(). Each new connection gets a readyRead handler that buffers
 * bytes per socket until the request head is complete, logs it in `requests`, then answers through
 * Answer, or with a 404 for an unknown path. A stalled reply leaves the socket in `held` instead,
 * so the test can answer it later with Answer or keep the client waiting.
 */
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <map>

namespace vimbrel::test {

// An HTTP server on 127.0.0.1 that answers each path with a fixed reply, or holds the request unanswered.
class LoopbackServer : public QObject {
public:
    struct Reply {
        QByteArray status = "200 OK";
        QByteArray body;
        bool stall = false; // read the request, answer nothing
    };

    LoopbackServer()
    {
        // Listening without a port takes any free one; url() reads back the port actually bound.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    std::map<QByteArray, Reply> replies;
    QList<QByteArray> requests; // each request's head
    QTcpSocket *held = nullptr; // the last stalled request's connection

    void Answer(QTcpSocket *socket, const Reply &reply)
    {
        // Content-Length comes from the body, and the connection is closed once the reply is
        // written, so each connection carries one reply.
        socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->flush();
        socket->disconnectFromHost();
    }

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // The head ends at the first empty line; until it arrives, bytes pile up in this socket's
        // buffer across readyRead calls.
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        requests.append(buffer);
        // The path is the second space-separated word of the request line, so "GET /a?b HTTP/1.1"
        // looks up "/a?b", query included.
        const QByteArray path = buffer.split(' ').value(1);
        buffer.clear();
        const auto found = replies.find(path);
        const Reply reply = found == replies.end() ? Reply { "404 Not Found", "no such page" } : found->second;
        if (reply.stall) {
            held = socket;
            return;
        }
        Answer(socket, reply);
    }

    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace vimbrel::test
