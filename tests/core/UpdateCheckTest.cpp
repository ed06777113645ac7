/*
 * Tests the update checker against a local HTTP server. It asks for a version text and then a
 * download address, and it ends each check with exactly one OnVersion or OnError signal. The
 * runCheck helper starts a check and runs an event loop until one of the signals arrives. The
 * server answers each request path from its replies table, can hold a reply back to simulate a
 * stall, and records the requests it received. Version comparison is tested on its own, without
 * the server.
 */
#include "core/UpdateCheck.h"

#include "support/LoopbackHttp.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using vimbrel::test::LoopbackServer;

const QByteArray kVersionPath = "/upd/vimbrel/version";
const QByteArray kUrlPath = "/upd/vimbrel/url";

// Which of the two signals a finished check gave.
enum class Outcome { Version, Error, None };

Outcome runCheck(TUpdatingThread &checker)
{
    // The spies are connected before Resume, so a signal sent during the call is still counted.
    QSignalSpy version(&checker, &TUpdatingThread::OnVersion);
    QSignalSpy error(&checker, &TUpdatingThread::OnError);
    EXPECT_TRUE(checker.Resume());
    // Whichever signal comes ends the wait; a check ends with exactly one.
    QEventLoop loop;
    QObject::connect(&checker, &TUpdatingThread::OnVersion, &loop, &QEventLoop::quit);
    QObject::connect(&checker, &TUpdatingThread::OnError, &loop, &QEventLoop::quit);
    // The loop runs only if no signal has come yet; otherwise exec would wait for a signal already
    // sent.
    if (version.isEmpty() && error.isEmpty()) {
        loop.exec();
    }
    EXPECT_EQ(version.size() + error.size(), 1);
    return version.size() ? Outcome::Version : error.size() ? Outcome::Error : Outcome::None;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loopback server is reached directly whatever proxy the machine names.
        for (const char *name :
            { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" }) {
            qunsetenv(name);
        }
    }
    LoopbackServer server;
};

} // namespace

TEST(UpdateVersions, CompareAsVersions)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    // Parts compare as numbers, so 10 beats 9, a missing part counts as zero ("1.9" equals
    // "1.9.0"), an extra part makes a version newer, and a non-numeric text is older than any
    // version.
    const Case cases[] = { { "1.10.0", "1.9.0", 1 }, { "1.9", "1.9.0", 0 }, { "1.8.9", "1.9.0", -1 },
        { "2", "1.9.0", 1 }, { "1.9.0.1", "1.9.0", 1 }, { "latest", "1.9.0", -1 } };
    for (const Case &c : cases) {
        const int result = CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " against " << c.b;
    }
}

TEST_F(UpdateCheckTest, TakesOnlyAShortVersionLineWithStatus200)
{
    struct Case {
        const char *name;
        LoopbackServer::Reply version;
        Outcome outcome;
        const char *versionText;
    };
    // A version is taken only with status 200 and a single short line. Surrounding white space and
    // a trailing line break are trimmed, a zero byte ends the text, and anything else gives
    // OnError.
    const Case cases[] = {
        { "newer with a line break", { "200 OK", "2.0.1\r\n" }, Outcome::Version, "2.0.1" },
        { "the same", { "200 OK", " 1.9.0 " }, Outcome::Version, "1.9.0" },
        { "not found with a body", { "404 Not Found", "2.0.0" }, Outcome::Error, "" },
        { "server error", { "500 Internal Server Error", "" }, Outcome::Error, "" },
        { "empty", { "200 OK", "" }, Outcome::Error, "" },
        { "a page instead of a version", { "200 OK", "<html><body>2.0</body></html>" }, Outcome::Error, "" },
        { "two lines", { "200 OK", "2.0.0\nsee the notes" }, Outcome::Error, "" },
        { "oversized", { "200 OK", QByteArray(TUpdatingThread::kMaxBodyBytes * 4, '1') }, Outcome::Error, "" },
        { "cut at a zero byte", { "200 OK", QByteArray("2.1.0\0garbage", 13) }, Outcome::Version, "2.1.0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets both paths; the address reply is the same every time, so only the version
        // reply decides the outcome.
        server.replies = { { kVersionPath, c.version }, { kUrlPath, { "200 OK", "https://example.org/get\n" } } };
        TUpdatingThread checker(server.url());
        EXPECT_EQ(runCheck(checker), c.outcome);
        EXPECT_EQ(checker.VersionText(), QString::fromLatin1(c.versionText));
        // The download address is kept only when a version was accepted, with its trailing line
        // break trimmed.
        EXPECT_EQ(checker.DownloadURL(), c.outcome == Outcome::Version ? "https://example.org/get" : "");
    }
    ASSERT_FALSE(server.requests.isEmpty());
    // The first request must carry a User-Agent that names the updater and the version it compares
    // against.
    EXPECT_TRUE(server.requests.front().contains("User-Agent: VimbrelUpdater/1.9.0"));
}

TEST_F(UpdateCheckTest, DownloadAddressMustBeAWebAddress)
{
    for (const char *address : { "file:///etc/passwd", "javascript:alert(1)", "", "not an address" }) {
        server.replies = { { kVersionPath, { "200 OK", "2.0.0" } }, { kUrlPath, { "200 OK", address } } };
        TUpdatingThread checker(server.url());
        // A rejected address does not fail the check: the version is still reported, and only the
        // address stays empty.
        EXPECT_EQ(runCheck(checker), Outcome::Version) << address;
        EXPECT_EQ(checker.DownloadURL(), "") << address;
    }
}

TEST_F(UpdateCheckTest, StalledAndRefusedServersFail)
{
    // The third field makes the server hold the reply, so the 200 ms transfer timeout below must
    // end the check with an error.
    server.replies = { { kVersionPath, { "200 OK", "", true } } };
    TUpdatingThread stalled(server.url());
    stalled.SetTransferTimeout(200);
    EXPECT_EQ(runCheck(stalled), Outcome::Error);

    // A port that was just closed refuses the connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TUpdatingThread refused(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    EXPECT_EQ(runCheck(refused), Outcome::Error);
}

TEST_F(UpdateCheckTest, AReplyAfterCancelChangesNothing)
{
    server.replies = { { kVersionPath, { "200 OK", "", true } } };
    TUpdatingThread checker(server.url());
    QSignalSpy version(&checker, &TUpdatingThread::OnVersion);
    QSignalSpy error(&checker, &TUpdatingThread::OnError);
    ASSERT_TRUE(checker.Resume());
    // A second Resume returns false while a check is running.
    EXPECT_FALSE(checker.Resume()); // a check is under way
    while (!server.held) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // A QPointer becomes null if the socket is deleted, so the check below never uses a freed
    // socket.
    QPointer<QTcpSocket> held = server.held;
    checker.Cancel();
    EXPECT_FALSE(checker.Running());
    // The late answer goes out; the cancelled check has dropped its connection.
    if (held && held->state() == QAbstractSocket::ConnectedState) {
        server.Answer(held, { "200 OK", "9.9.9" });
    }
    server.replies = { { kVersionPath, { "200 OK", "2.0.0" } }, { kUrlPath, { "200 OK", "https://example.org/" } } };
    EXPECT_EQ(runCheck(checker), Outcome::Version);
    EXPECT_EQ(checker.VersionText(), "2.0.0");
    // One version signal and no error signal in total show that the cancelled check sent nothing,
    // even after the late "9.9.9" answer.
    EXPECT_EQ(version.size(), 1);
    EXPECT_EQ(error.size(), 0);
}
