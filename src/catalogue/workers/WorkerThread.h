#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace vimbrel::workers {

// A worker thread: created idle, started once, asked to terminate, and able to run
// short calls on the main thread (the thread that created it) and wait for them. The main thread waits for
// it with WaitFor, which keeps serving those calls, so a worker blocked in a synchronised call never
// deadlocks the wait. No event loop is nested: only this worker's calls run inside WaitFor.
class WorkerThread {
public:
    // Main thread. The creating thread is the one that serves Synchronize calls.
    WorkerThread();
    // Main thread. Terminates and waits when the thread still runs.
    virtual ~WorkerThread();

    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Main thread; once.
    void Start();
    // Any thread. Execute is expected to notice Terminated() at its next step and return.
    void Terminate();
    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }

    // Main thread: returns once Execute has returned and the thread is joined, running this worker's
    // synchronised calls while it waits. Returns at once when the thread was never started. Throws
    // std::logic_error when called from inside one of this worker's own synchronised calls, which the worker is
    // waiting for.
    void WaitFor();

    // Any thread: Execute has returned.
    bool Finished() const;

    // Main thread, after WaitFor: what escaped Execute (null when it returned normally).
    std::exception_ptr UncaughtError() const { return m_uncaught; }

protected:
    // Worker thread.
    virtual void Execute() = 0;

    // Worker thread: runs call on the main thread and returns once it has run there. An exception thrown by
    // the call is rethrown here. Served by the main thread's event loop, or inside WaitFor.
    void Synchronize(std::function<void()> call);

private:
    struct Channel;
    class Server;

    std::shared_ptr<Channel> m_channel;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_terminated { false };
    std::exception_ptr m_uncaught;
};

} // namespace vimbrel::workers
