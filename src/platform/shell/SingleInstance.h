#pragma once

#include "platform/shell/InstanceMessage.h"

#include <QLockFile>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;

namespace vimbrel::shell {

class MessageReceiver;

// Keeps the program to one running instance per user: an atomic lock file in the user's runtime folder decides
// which process runs, and a local socket beside it carries messages from later starts to the running one.
// A start gate (a second lock) is held from the claim until the server listens, so a later start never finds the
// lock taken but the server not yet there. Main thread only.
class SingleInstance {
public:
    static constexpr int kSendTimeoutMs = 30000;

    // Lock "<folder>/<name>.lock", socket "<folder>/<name>"; the folder defaults to the user's runtime folder.
    explicit SingleInstance(const QString &name = QStringLiteral("Vimbrel_One_Instance"), const QString &folder = {});
    // Stops listening, then releases the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process is to run: it now holds the lock (or the lock file cannot be made at all, in which
    // case the program runs unguarded). Needs no application object. After true, call listen().
    bool tryClaim();
    bool holdsLock() const { return m_holdsLock; }

    // Serves messages from later starts into `receiver` (not owned; messages for a receiver that is gone are
    // dropped unacknowledged). Needs the application object; opens the start gate. False when the socket cannot
    // be made (the instance runs without receiving then).
    bool listen(MessageReceiver *receiver);

    // Hands a message to the running instance and waits until it has been handled; false when no instance
    // listens or it does not answer in time.
    bool send(const InstanceMessage &message, int timeoutMs = kSendTimeoutMs) const;

    QString serverPath() const { return m_serverPath; }

private:
    void serveConnection();

    QString m_serverPath;
    QLockFile m_lock;
    QLockFile m_gate;
    bool m_holdsLock = false;
    std::unique_ptr<QLocalServer> m_server;
    QPointer<MessageReceiver> m_receiver;
};

} // namespace vimbrel::shell
