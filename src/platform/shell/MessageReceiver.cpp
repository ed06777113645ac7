/*
 * Routes each delivered message to the handler once one is set and queues it otherwise, so
 * messages that arrive before the main window exists are not lost.
 */
#include "platform/shell/MessageReceiver.h"

namespace vimbrel::shell {

MessageReceiver::MessageReceiver(QObject *parent)
    : QObject(parent)
{
}

void MessageReceiver::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QList<InstanceMessage> MessageReceiver::takeReceived()
{
    // This leaves the queue empty, so each kept message is returned only once.
    return std::exchange(m_received, {});
}

void MessageReceiver::deliver(const InstanceMessage &message)
{
    if (m_handler) {
        m_handler(message);
    } else {
        m_received.append(message);
    }
}

} // namespace vimbrel::shell
