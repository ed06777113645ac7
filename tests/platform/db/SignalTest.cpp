#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <unistd.h>

using namespace vimbrel::db;

namespace {

int count(Connection &connection)
{
    Query q(connection);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM T;"));
    q.open();
    const int rows = q.field(0).asInteger();
    q.close();
    return rows;
}

} // namespace

// A termination signal sent to the process reaches the handler, and the attachment still reads, writes and ends.
// Its own program: the handler is set before any thread starts.
TEST(TerminationSignal, IsPassedOnAndLeavesTheAttachmentsWorking)
{
    std::promise<void> told;
    std::once_flag once;
    Connection::setTerminationHandler([&] { std::call_once(once, [&] { told.set_value(); }); });

    const QString folder = vimbrel::test::makeTempFolder(QStringLiteral("signal"));
    Connection connection;
    connection.setDatabase(folder + QStringLiteral("/signal.fdb"));
    connection.createDatabase();
    connection.executeScript(QStringLiteral("CREATE TABLE T (ID INTEGER);\nINSERT INTO T (ID) VALUES (1);\n"));

    ::kill(::getpid(), SIGTERM);
    const bool arrived = told.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    Connection::setTerminationHandler({});
    ASSERT_TRUE(arrived);

    Query insert(connection);
    insert.setSql(QStringLiteral("INSERT INTO T (ID) VALUES (2);"));
    insert.execSql();
    EXPECT_EQ(count(connection), 2);
    connection.disconnect();
    connection.connect();
    EXPECT_EQ(count(connection), 2);
}
