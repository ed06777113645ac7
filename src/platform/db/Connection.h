#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace vimbrel::db {

class Query;

// One attachment to a Firebird database. A local path opens the file in-process through the embedded engine;
// "host:/path" reaches a server. Not thread-safe by itself: callers serialise through DatabaseLock.
//
// Statements commit one by one unless a unit of work is open (begin/commit/rollback, or the Transaction guard);
// units nest, the outermost one commits, and a rollback anywhere inside rolls back the whole unit.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDatabase(const QString &path) { m_database = path; }
    const QString &database() const { return m_database; }
    // Defaults "SYSDBA" and "masterkey"; the embedded engine checks neither. Never logged.
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    // Sets the file's write mode at the next connect, kept in the file: forced (a page reaches the disk before the
    // engine goes on) or left to the system's cache. Unset, the file keeps its mode.
    void setForcedWrites(bool forced) { m_forcedWrites = forced; }

    // Throws Error with Firebird's message when the database cannot be opened.
    void connect();
    void disconnect();
    bool isConnected() const { return m_attachment != nullptr; }

    // Creates a new dialect 3 database with UTF8 as its default character set and leaves it connected.
    void createDatabase(int pageSize = 8192);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Runs a script of statements ended by ";" (or by the terminator chosen with "SET TERM"), each on its own.
    void executeScript(const QString &script);

    // Called with the text and Firebird's plan of every statement prepared from now on ("" for a statement
    // without one); an empty function stops it. Statements already prepared are dropped, so none is missed.
    using PlanObserver = std::function<void(const QString &statement, const QString &plan)>;
    void setPlanObserver(PlanObserver observer);
    const PlanObserver &planObserver() const { return m_planObserver; }

    // Points FIREBIRD_LOCK at a folder of this user (under XDG_RUNTIME_DIR, else /tmp/firebird-<uid>) unless the
    // environment already names one. Runs once, before the first attach of the process.
    static void ensureLockFolder();

    // Firebird's engine answers SIGINT and SIGTERM by shutting down every attachment of the process, which leaves
    // a running program with a dead catalogue. The first call, made before any other thread starts, keeps those
    // signals from every thread and waits for them on one of its own, which calls the handler last given (an
    // empty one ignores them), so the program can end in its own way.
    static void setTerminationHandler(std::function<void()> onSignal);

    // Engine handles for the queries of this connection.
    Firebird::IAttachment *attachment() const { return m_attachment; }
    Firebird::ITransaction *unitTransaction() const { return m_transaction; }
    // The transaction that results opened outside a unit read in: read-only and read-committed, so it holds back
    // no cleanup and sees every commit; started on first use, ended at disconnect.
    Firebird::ITransaction *readTransaction();

private:
    friend class Query;
    QByteArray buildDpb(bool create, int pageSize) const;
    void registerQuery(Query *query);
    void unregisterQuery(Query *query);
    void dropPreparedStatements(const void *keep);

    QString m_database;
    QString m_user = QStringLiteral("SYSDBA");
    QString m_password = QStringLiteral("masterkey");
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    Firebird::ITransaction *m_readTransaction = nullptr;
    std::optional<bool> m_forcedWrites;
    PlanObserver m_planObserver;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::vector<Query *> m_queries;
};

// Opens a unit of work on a connection while holding DatabaseLock; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    Connection &m_connection;
    bool m_done = false;
};

} // namespace vimbrel::db
