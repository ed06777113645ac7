/*
 * Decides which process runs and carries messages to it. tryClaim takes a start gate lock and then
 * the instance lock. The winner keeps the gate until listen() has the local server up, so a later
 * start is held at the gate until the socket exists and only then finds the lock taken. The server
 * accepts only peers of the same user and buffers each connection until one InstanceMessage
 * decodes. It hands that message to the receiver and answers with one acknowledge byte, which is
 * the only answer that makes send() succeed.
 */
#include "platform/shell/SingleInstance.h"

#include "platform/shell/MessageReceiver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace vimbrel::shell {

namespace {

constexpr char kAcknowledge = 0x06;
// A later start waits at most this long for the gate and then goes on without it.
constexpr int kGateTimeoutMs = 10000;
// A peer that connects and then stays silent is dropped after this long.
constexpr int kPeerTimeoutMs = 10000;

QString runtimeFolder(const QString &folder)
{
    if (!folder.isEmpty()) {
        return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Only processes of the same user may talk to the instance; the runtime folder is private already, this
// also holds when the folder is not.
bool peerIsSameUser(const QLocalSocket &socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    // When the credentials cannot be read, the peer is treated as another user.
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : m_serverPath(QDir(runtimeFolder(folder)).filePath(name))
    , m_lock(m_serverPath + QStringLiteral(".lock"))
    , m_gate(m_serverPath + QStringLiteral(".start"))
{
    // A live holder keeps its lock however long it runs; only a dead one's lock is taken over.
    m_lock.setStaleLockTime(0);
    m_gate.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The server goes first, so no new connection arrives after the lock has been released to a
    // newer start.
    m_server.reset();
    if (m_holdsLock) {
        m_lock.unlock();
    }
    // The gate is still held here when a successful claim was never followed by listen().
    if (m_gate.isLocked()) {
        m_gate.unlock();
    }
}

bool SingleInstance::tryClaim()
{
    QDir().mkpath(QFileInfo(m_serverPath).path());
    // The result only decides whether the gate is unlocked later; after a timeout the claim goes
    // on ungated.
    const bool gated = m_gate.tryLock(kGateTimeoutMs);
    // This does not wait. With a stale lock time of 0 a live holder's lock is never taken over, so
    // this fails at once while another instance runs.
    if (m_lock.tryLock(0)) {
        m_holdsLock = true;
        return true;
    }
    if (gated) {
        m_gate.unlock();
    }
    // Only LockFailedError means another instance holds the lock. Any other error, such as a lock
    // file that cannot be made, lets this process run unguarded.
    return m_lock.error() != QLockFile::LockFailedError;
}

bool SingleInstance::listen(MessageReceiver *receiver)
{
    m_receiver = receiver;
    m_server = std::make_unique<QLocalServer>();
    // Holding the lock makes any socket left at the path a dead instance's.
    if (m_holdsLock) {
        QLocalServer::removeServer(m_serverPath);
    }
    const bool listening = m_server->listen(m_serverPath);
    if (listening) {
        // The server is the connection's context, so the slot goes away with the server.
        QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { serveConnection(); });
    } else {
        qWarning("Cannot listen on %s: %s", qPrintable(m_serverPath), qPrintable(m_server->errorString()));
        m_server.reset();
    }
    // The gate opens even when listening failed, so later starts don't wait out the full gate
    // timeout.
    if (m_gate.isLocked()) {
        m_gate.unlock();
    }
    return listening;
}

void SingleInstance::serveConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once disconnected, whether by the peer, after an abort, or
        // after the answer.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The timer is tied to the socket and is dropped with it. A peer that never completes its
        // message is cut off after kPeerTimeoutMs.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
        // The shared buffer lives as long as the readyRead connection and collects partial reads
        // until a whole frame decodes.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            qsizetype consumed = 0;
            bool invalid = false;
            const auto message = InstanceMessage::decode(*buffer, &consumed, &invalid);
            // A complete message with no receiver left is refused without the acknowledge byte, so
            // the sender's send() returns false.
            if (invalid || (message && !m_receiver)) {
                socket->abort();
                return;
            }
            if (!message) {
                return;
            }
            // Bytes after the first message are discarded, so only one message is handled per
            // connection.
            buffer->clear();
            m_receiver->deliver(*message);
            socket->write(&kAcknowledge, 1);
            // Out at once: the handler may have ended the event loop.
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::send(const InstanceMessage &message, int timeoutMs) const
{
    // One deadline covers the connect, the write and the wait for the answer, so timeoutMs bounds
    // the whole exchange.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(message.encode());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            return false;
        }
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
    }
    char answer = 0;
    // Any answer other than the acknowledge byte counts as a failure.
    return socket.getChar(&answer) && answer == kAcknowledge;
}

} // namespace vimbrel::shell
