/*
 * Tests WorkerThread through ScriptedWorker, which runs a lambda supplied by each test as its
 * Execute body and exposes the protected Synchronize as callMain. Each test starts the worker on
 * the main thread and then either runs a QEventLoop or blocks in WaitFor. The tests check four
 * things. Synchronised calls run on the main thread, served by either the event loop or WaitFor.
 * Terminate sets a flag the body can poll. An exception thrown by a main-thread call reaches the
 * worker, and one escaping Execute is kept in UncaughtError.
 */
#include "catalogue/workers/WorkerThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using vimbrel::workers::WorkerThread;

namespace {

// A worker whose body is given by the test; Synchronize is exposed to it.
class ScriptedWorker : public WorkerThread {
public:
    explicit ScriptedWorker(std::function<void(ScriptedWorker &)> body)
        : m_body(std::move(body))
    {
    }
    // Terminate then WaitFor, so the thread has stopped before m_body and the test locals captured
    // by reference are destroyed.
    ~ScriptedWorker() override
    {
        Terminate();
        WaitFor();
    }
    // Gives the body lambda access to the protected Synchronize.
    void callMain(std::function<void()> call) { Synchronize(std::move(call)); }

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(ScriptedWorker &)> m_body;
};

} // namespace

TEST(WorkerThread, SynchronisedCallsRunOnTheMainThreadFromItsEventLoop)
{
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::thread::id> seen;
    QEventLoop loop;
    // The body posts three recording calls, then one that quits the loop; the test expects all
    // three recorded by the time the quit call ends the loop.
    ScriptedWorker worker([&](ScriptedWorker &self) {
        for (int i = 0; i < 3; ++i) {
            self.callMain([&] { seen.push_back(std::this_thread::get_id()); });
        }
        self.callMain([&] { loop.quit(); });
    });
    worker.Start();
    loop.exec();
    // Joins the worker after the loop quits, so Finished is checked only once the body has
    // returned.
    worker.WaitFor();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto &id : seen) {
        EXPECT_EQ(id, mainId);
    }
    EXPECT_TRUE(worker.Finished());
}

TEST(WorkerThread, WaitForServesPendingCallsInsteadOfDeadlocking)
{
    // No event loop runs: every call is served by WaitFor itself.
    int served = 0;
    ScriptedWorker worker([&](ScriptedWorker &self) {
        for (int i = 0; i < 200; ++i) {
            self.callMain([&] { ++served; });
        }
    });
    worker.Start();
    // No loop runs, so only WaitFor can serve the 200 calls the worker blocks on; the count shows
    // each was served exactly once.
    worker.WaitFor();
    EXPECT_EQ(served, 200);
    // Calls already served leave posted wake-ups behind; draining them must find nothing to do.
    QCoreApplication::processEvents();
    EXPECT_EQ(served, 200);
}

TEST(WorkerThread, TerminateEndsAWorkerThatChecksItBetweenSteps)
{
    int steps = 0;
    ScriptedWorker worker([&](ScriptedWorker &self) {
        // The tenth main-thread call sets Terminate; the flag is seen once that call returns, so
        // the loop stops with steps at exactly 10.
        while (!self.Terminated()) {
            self.callMain([&] {
                if (++steps == 10) {
                    self.Terminate();
                }
            });
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(worker.Terminated());
}

TEST(WorkerThread, ErrorsCrossBackToTheirThread)
{
    bool caughtInWorker = false;
    ScriptedWorker worker([&](ScriptedWorker &self) {
        try {
            // The runtime_error thrown on the main thread is rethrown from callMain in the worker
            // and caught there; the logic_error thrown afterwards escapes Execute and is stored.
            self.callMain([] { throw std::runtime_error("main failed"); });
        } catch (const std::runtime_error &) {
            caughtInWorker = true;
        }
        throw std::logic_error("worker failed");
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(caughtInWorker);
    ASSERT_TRUE(worker.UncaughtError());
    // UncaughtError yields an exception_ptr, so it is rethrown here to check its type.
    EXPECT_THROW(std::rethrow_exception(worker.UncaughtError()), std::logic_error);
}

TEST(WorkerThread, PostedWakeUpsOutliveTheWorkerHarmlessly)
{
    int served = 0;
    {
        // Leaving the scope runs the destructor; the later processEvents must neither serve the
        // call again nor touch the gone worker.
        ScriptedWorker worker([&](ScriptedWorker &self) { self.callMain([&] { ++served; }); });
        worker.Start();
        worker.WaitFor();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(served, 1);
}

TEST(WorkerThread, WaitingFromInsideItsOwnCallFailsInsteadOfHanging)
{
    bool refused = false;
    ScriptedWorker *self = nullptr;
    ScriptedWorker worker([&](ScriptedWorker &me) {
        me.callMain([&] {
            try {
                // WaitFor on the same worker whose call is being served; the test expects a
                // logic_error rather than a hang.
                self->WaitFor();
            } catch (const std::logic_error &) {
                refused = true;
            }
        });
    });
    self = &worker;
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(refused);
}

TEST(WorkerThread, WaitForWithoutStartReturnsAtOnce)
{
    ScriptedWorker worker([](ScriptedWorker &) {});
    // The worker was never started, so WaitFor returns at once and Finished stays false.
    worker.WaitFor();
    EXPECT_FALSE(worker.Finished());
}
