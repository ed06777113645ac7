#pragma once

#include "platform/shell/InstanceMessage.h"

#include <QList>
#include <QObject>

#include <functional>

namespace vimbrel::shell {

// The running instance's end of messages from later starts. The single-instance server hands it each message
// on the main thread and acknowledges the sender once deliver() has returned. The main window adopts it (as its
// child) and sets the handler; until then every message is kept in received().
class MessageReceiver : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const InstanceMessage &)>;

    explicit MessageReceiver(QObject *parent = nullptr);

    // Messages from now on go to `handler` (an empty one keeps them again); the kept ones stay in received().
    void setHandler(Handler handler);
    // Messages that arrived while no handler was set, oldest first.
    const QList<InstanceMessage> &received() const { return m_received; }
    QList<InstanceMessage> takeReceived();

    // Main thread; runs the handler or keeps the message.
    void deliver(const InstanceMessage &message);

private:
    Handler m_handler;
    QList<InstanceMessage> m_received;
};

} // namespace vimbrel::shell
