/*
 * Checks SingleInstance: one holder claims a lock in a folder and listens on a local socket, and
 * later instances send it InstanceMessage records. A MessageReceiver queues these records, or
 * passes them to its handler once one is set. Sends run on a second thread while the test thread
 * serves its event loop, because the listening side runs on that loop while send waits for the
 * reply.
 */
#include "platform/shell/SingleInstance.h"
#include "platform/shell/MessageReceiver.h"
#include "support/TestEnvironment.h"

#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vimbrel::shell;

namespace {

// All instances share this name, and each test uses its own folder.
const QString kName = QStringLiteral("Vimbrel_One_Instance");

// Runs `work` on a thread of its own while this thread serves its event loop, and returns when it has ended.
void runBesideEventLoop(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    // Connecting before start ensures a fast finish cannot slip past the loop. wait then makes
    // sure the thread has fully ended before it is deleted.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

bool sendFromAnotherThread(const QString &folder, const InstanceMessage &message)
{
    bool delivered = false;
    // A fresh SingleInstance sends each message, as a second program would, with a ten-second
    // limit.
    runBesideEventLoop([&] { delivered = SingleInstance(kName, folder).send(message, 10000); });
    return delivered;
}

} // namespace

TEST(SingleInstance, OnlyOneHolderOfTheLockAtATime)
{
    const QString folder = vimbrel::test::makeTempFolder();
    // The first instance is held by pointer so it can be destroyed partway through. The reset at
    // the end releases the lock, and only then can the third instance claim it.
    auto first = std::make_unique<SingleInstance>(kName, folder);
    ASSERT_TRUE(first->tryClaim());
    EXPECT_TRUE(first->holdsLock());
    MessageReceiver receiver;
    ASSERT_TRUE(first->listen(&receiver));

    SingleInstance second(kName, folder);
    EXPECT_FALSE(second.tryClaim());
    EXPECT_FALSE(second.holdsLock());

    first.reset();
    SingleInstance third(kName, folder);
    EXPECT_TRUE(third.tryClaim());
}

TEST(SingleInstance, HandsMessagesToTheReceiverAndAcknowledgesAfterHandling)
{
    const QString folder = vimbrel::test::makeTempFolder();
    // What a killed instance leaves behind must not stop the next one from listening.
    {
        QFile leftover(folder + QLatin1Char('/') + kName);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(kName, folder);
    ASSERT_TRUE(instance.tryClaim());
    MessageReceiver receiver;
    ASSERT_TRUE(instance.listen(&receiver));

    const QString path = QStringLiteral("/tmp/abc.jpg");
    // Twelve characters plus the terminator give the 13 bytes checked below.
    ASSERT_EQ(path.size(), 12);
    // send returns true only after the record has reached the receiver, so the checks can follow
    // at once.
    ASSERT_TRUE(sendFromAnotherThread(folder, InstanceMessage::copyData(path)));
    const QString wide = QStringLiteral("/home/ann/Ünïcødé 写真/😀 1.jpg");
    ASSERT_TRUE(sendFromAnotherThread(folder, InstanceMessage::copyData(wide)));

    // Kept in arrival order while no handler is set.
    ASSERT_EQ(receiver.received().size(), 2);
    EXPECT_EQ(receiver.received()[0].dwData, 0u);
    EXPECT_EQ(receiver.received()[0].cbData(), 13u);
    EXPECT_EQ(receiver.received()[0].data, QByteArray("/tmp/abc.jpg", 13));
    EXPECT_EQ(receiver.received()[1].text(), wide);

    QList<InstanceMessage> handled;
    // Once a handler is set, new messages go to it. Records already queued stay until takeReceived
    // hands them over and empties the queue.
    receiver.setHandler([&](const InstanceMessage &message) { handled.append(message); });
    ASSERT_TRUE(sendFromAnotherThread(folder, InstanceMessage::folderRefresh()));
    ASSERT_EQ(handled.size(), 1);
    EXPECT_EQ(handled[0].message, kFolderRefreshMessage);
    EXPECT_EQ(receiver.takeReceived().size(), 2);
    EXPECT_TRUE(receiver.received().isEmpty());
}

TEST(SingleInstance, DropsAMalformedPeerAndKeepsServing)
{
    const QString folder = vimbrel::test::makeTempFolder();
    SingleInstance instance(kName, folder);
    ASSERT_TRUE(instance.tryClaim());
    MessageReceiver receiver;
    ASSERT_TRUE(instance.listen(&receiver));

    // This starts as true, so the check only passes if the peer really sees no bytes.
    bool answered = true;
    runBesideEventLoop([&] {
        QLocalSocket socket;
        socket.connectToServer(instance.serverPath());
        ASSERT_TRUE(socket.waitForConnected(10000));
        InstanceMessage huge;
        huge.data = QByteArray(InstanceMessage::kMaxData + 1, 'a');
        // Only the header is sent, and it announces data longer than kMaxData.
        socket.write(huge.encode().left(InstanceMessage::kHeaderSize));
        socket.waitForBytesWritten(10000);
        // The instance hangs up without an answer.
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
            if (!socket.waitForReadyRead(10000)) {
                break;
            }
        }
        answered = socket.bytesAvailable() > 0;
    });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(receiver.received().isEmpty());
    // After dropping the bad peer, the instance still accepts and handles a normal message.
    EXPECT_TRUE(sendFromAnotherThread(folder, InstanceMessage::copyData(QStringLiteral("/a.jpg"))));
    EXPECT_EQ(receiver.received().size(), 1);
}

TEST(SingleInstance, SendingWithoutARunningInstanceFails)
{
    const QString folder = vimbrel::test::makeTempFolder();
    // Nothing listens in this fresh folder, so sending fails within the one-second limit.
    EXPECT_FALSE(SingleInstance(kName, folder).send(InstanceMessage::copyData(QStringLiteral("/a.jpg")), 1000));
}
