/*
 * Wraps one Firebird attachment: connect and createDatabase build a parameter block from the
 * stored user, password and write mode, attach through the engine's dispatcher, and keep the
 * handle until disconnect. Units of work are counted in m_depth. Begin starts the write
 * transaction only at depth 0, inner commits just count down, and an inner rollback marks the unit
 * rollback-only so the outermost commit rolls back and throws. Registered queries are notified
 * before a unit's transaction ends, before the attachment goes, and when the connection is
 * destroyed. Transaction holds DatabaseLock for a unit's lifetime and rolls back unless committed.
 */
#include "platform/db/Connection.h"

#include "platform/db/DatabaseLock.h"
#include "platform/db/FbSupport.h"
#include "platform/db/Query.h"

#include <ibase.h>

#include <QDir>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vimbrel::db {

using namespace Firebird;

namespace {

// Units of work run in snapshot (concurrency) isolation, read-write, and wait on lock conflicts
// instead of failing at once.
const unsigned char kWriteTpb[] = { isc_tpb_version3, isc_tpb_concurrency, isc_tpb_write, isc_tpb_wait };
// The shared reading transaction: read committed with record versions, read-only, so it sees each
// new commit without blocking writers.
const unsigned char kReadTpb[]
    = { isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_read, isc_tpb_wait };

// Context appended to Firebird's message in file errors, e.g. "database /data/cat.fdb".
std::string fileContext(const QString &path)
{
    return "database " + path.toStdString();
}

} // namespace

void Connection::ensureLockFolder()
{
    // call_once runs the setup at most once per process, even when several threads attach first;
    // later calls leave the environment alone.
    static std::once_flag once;
    std::call_once(once, [] {
        const char *given = std::getenv("FIREBIRD_LOCK");
        // A non-empty FIREBIRD_LOCK already in the environment wins; an empty one counts as unset.
        if (given && *given) {
            return;
        }
        std::string folder;
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat info {};
        // The runtime folder is used only when it exists, is a directory and belongs to the
        // calling user; otherwise a per-uid folder such as /tmp/firebird-1000 for uid 1000 is
        // used.
        if (runtime && *runtime && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
            folder = std::string(runtime) + "/firebird";
        } else {
            folder = "/tmp/firebird-" + std::to_string(::getuid());
        }
        ::mkdir(folder.c_str(), 0700);
        ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    });
}

namespace {

// Guards terminationHandler, which setTerminationHandler writes and the signal thread copies.
std::mutex terminationMutex;
std::function<void()> terminationHandler;

} // namespace

void Connection::setTerminationHandler(std::function<void()> onSignal)
{
    {
        std::lock_guard guard(terminationMutex);
        // The handler is replaced on every call; only the signal setup below runs once.
        terminationHandler = std::move(onSignal);
    }
    static std::once_flag once;
    std::call_once(once, [] {
        // Blocked here, the signals stay blocked in every thread started from now on (the engine's too): no
        // thread is interrupted by them, and the waiting thread takes them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // The signal set is captured by value because the local goes out of scope when call_once
        // returns; the detached thread lives as long as the process.
        std::thread([stopSignals] {
            while (true) {
                int signal = 0;
                // The signal number itself is not used, since SIGINT and SIGTERM lead to the same
                // handler; a failed wait simply waits again.
                if (sigwait(&stopSignals, &signal) != 0) {
                    continue;
                }
                std::function<void()> handler;
                {
                    std::lock_guard guard(terminationMutex);
                    // The handler is copied under the lock and called outside it, so a handler may
                    // itself call setTerminationHandler without deadlocking on terminationMutex.
                    handler = terminationHandler;
                }
                if (handler) {
                    handler();
                }
            }
        }).detach();
    });
}

Connection::Connection() = default;

Connection::~Connection()
{
    // Exceptions must not leave a destructor, so Error from disconnect stops here.
    try {
        disconnect();
    } catch (const Error &) {
        // Nothing to report to at destruction; the engine has dropped the attachment either way.
    }
    // Each query still registered is notified only after disconnect has ended the attachment.
    for (Query *query : m_queries) {
        query->connectionGone();
    }
}

// Builds the database parameter block. Credentials and the UTF8 connection charset are always
// added; dialect 3, the UTF8 default charset and the page size only when creating; forced writes
// only when set. The status is checked once after the inserts.
QByteArray Connection::buildDpb(bool create, int pageSize) const
{
    fb::Status status;
    IXpbBuilder *dpb = fb::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    status.check("connection parameters");
    dpb->insertString(&status, isc_dpb_user_name, m_user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, m_password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    if (create) {
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
    }
    if (m_forcedWrites) {
        // Only an explicit setForcedWrites choice reaches the block, so an unset one leaves the
        // file's mode alone.
        dpb->insertInt(&status, isc_dpb_force_write, *m_forcedWrites ? 1 : 0);
    }
    status.check("connection parameters");
    const unsigned length = dpb->getBufferLength(&status);
    // The builder's buffer is copied into the QByteArray before dispose frees the builder.
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(&status)), static_cast<int>(length));
    dpb->dispose();
    status.check("connection parameters");
    return bytes;
}

void Connection::connect()
{
    // A second connect is a no-op that keeps the existing attachment.
    if (m_attachment) {
        return;
    }
    if (m_database.isEmpty()) {
        throw Error("No database file given");
    }
    // The lock folder has to be set before the first attach.
    ensureLockFolder();
    const QByteArray dpb = buildDpb(false, 0);
    fb::Status status;
    IProvider *provider = fb::master()->getDispatcher();
    IAttachment *attachment = provider->attachDatabase(&status, m_database.toUtf8().constData(),
        static_cast<unsigned>(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData()));
    // The dispatcher reference is released right after the call, on success and on failure alike.
    provider->release();
    // The message is matched as text to add a hint; that check throws, so the plain check below
    // handles only other failures.
    if (status.failed() && status.message().find("already opened with engine instance") != std::string::npos) {
        // The embedded engine lets one process at a time open a file.
        status.check(fileContext(m_database) + "; another program has this file open: close it there first");
    }
    status.check(fileContext(m_database));
    // The handle is stored only after the check has passed, so a failed attach leaves the
    // connection disconnected.
    m_attachment = attachment;
}

void Connection::createDatabase(int pageSize)
{
    // Unlike connect, an existing attachment is an error here, not a no-op.
    if (m_attachment) {
        throw Error("createDatabase: already connected");
    }
    ensureLockFolder();
    const QByteArray dpb = buildDpb(true, pageSize);
    fb::Status status;
    IProvider *provider = fb::master()->getDispatcher();
    // Creating also attaches: the returned handle becomes this connection's attachment.
    IAttachment *attachment = provider->createDatabase(&status, m_database.toUtf8().constData(),
        static_cast<unsigned>(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData()));
    provider->release();
    status.check(fileContext(m_database));
    m_attachment = attachment;
}

void Connection::disconnect()
{
    if (!m_attachment) {
        return;
    }
    // Query handles are released first, while the attachment and transactions they were made on
    // still exist.
    for (Query *query : m_queries) {
        query->releaseHandles();
    }
    if (m_readTransaction) {
        // The read transaction only reads, so it is committed; a failed commit is rolled back, and
        // the failure text is dropped.
        fb::commitOrRollback(m_readTransaction);
        m_readTransaction = nullptr;
    }
    if (m_transaction) {
        // An unfinished unit is rolled back and its depth reset, so the next begin starts a new
        // transaction.
        fb::rollback(m_transaction);
        m_transaction = nullptr;
        m_depth = 0;
    }
    // finish releases the handle even when detach fails, so the attachment is cleared before any
    // error is thrown.
    const std::string failure = fb::finish(m_attachment, [](auto *h, auto *st) { h->detach(st); });
    m_attachment = nullptr;
    if (!failure.empty()) {
        throw Error(failure + "\n(" + fileContext(m_database) + ")");
    }
}

ITransaction *Connection::readTransaction()
{
    // The read transaction is started on first use and shared by every caller until disconnect.
    if (!m_readTransaction) {
        if (!m_attachment) {
            throw Error("Not connected");
        }
        fb::Status status;
        m_readTransaction = m_attachment->startTransaction(&status, sizeof kReadTpb, kReadTpb);
        if (status.failed()) {
            // Cleared on failure so a later call starts a new transaction instead of returning
            // this one.
            m_readTransaction = nullptr;
            status.check("start of the reading transaction");
        }
    }
    return m_readTransaction;
}

void Connection::begin()
{
    if (!m_attachment) {
        throw Error("Not connected");
    }
    // Only the outermost begin starts a transaction; nested calls only count, so begin twice gives
    // depth 2 and one transaction.
    if (m_depth++ > 0) {
        return;
    }
    fb::Status status;
    m_transaction = m_attachment->startTransaction(&status, sizeof kWriteTpb, kWriteTpb);
    if (status.failed()) {
        // A failed start leaves no unit open, so the depth goes back to 0 instead of staying at 1.
        m_depth = 0;
        m_transaction = nullptr;
        status.check("start of a transaction");
    }
    // Each outermost unit starts without an inherited rollback-only mark.
    m_rollbackOnly = false;
}

void Connection::commit()
{
    if (m_depth == 0) {
        throw Error("commit without a transaction");
    }
    // An inner commit only lowers the depth: from depth 2, commit leaves depth 1 and the
    // transaction open.
    if (--m_depth > 0) {
        return;
    }
    // Queries are told before the transaction ends, on this path and in rollback.
    for (Query *query : m_queries) {
        query->unitEnding();
    }
    if (m_rollbackOnly) {
        // With depth already 0, rollback takes its outer branch and ends the transaction, calling
        // unitEnding on the queries a second time.
        rollback();
        throw Error("The transaction was rolled back by a failed inner unit of work");
    }
    // A failed commit is rolled back inside commitOrRollback, so the handle is gone either way and
    // is cleared before the throw.
    const std::string failure = fb::commitOrRollback(m_transaction);
    m_transaction = nullptr;
    if (!failure.empty()) {
        throw Error(failure + "\n(commit)");
    }
}

void Connection::rollback()
{
    // Inside a nested unit, rollback only marks it: at depth 3 it leaves depth 2 and the mark, and
    // the outermost commit then rolls back and throws.
    if (m_depth > 1) {
        // The outermost unit decides; it can no longer commit.
        --m_depth;
        m_rollbackOnly = true;
        return;
    }
    // At depth 1 or 0 the unit ends now; without a transaction only the counters are reset.
    m_depth = 0;
    m_rollbackOnly = false;
    if (!m_transaction) {
        return;
    }
    for (Query *query : m_queries) {
        query->unitEnding();
    }
    // Any failure text from the rollback is ignored, because the handle is gone either way.
    fb::rollback(m_transaction);
    m_transaction = nullptr;
}

void Connection::registerQuery(Query *query)
{
    m_queries.push_back(query);
}

void Connection::unregisterQuery(Query *query)
{
    // Erase-remove drops every entry of this query, duplicates included.
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), query), m_queries.end());
}

// keep is passed unchanged to each query's dropCachedStatements; setPlanObserver passes nullptr.
void Connection::dropPreparedStatements(const void *keep)
{
    for (Query *query : m_queries) {
        query->dropCachedStatements(keep);
    }
}

void Connection::setPlanObserver(PlanObserver observer)
{
    m_planObserver = std::move(observer);
    dropPreparedStatements(nullptr);
}

// Splits the script line by line. Blank and "--" lines are skipped between statements, SET TERM
// changes the terminator, and a statement runs once a line ends with the current terminator. One
// Query is reused and closed before each new text.
void Connection::executeScript(const QString &script)
{
    Query query(*this);
    QString terminator = QStringLiteral(";");
    QString statement;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Comment and blank lines are skipped only between statements; inside one they stay part
        // of its text.
        if (statement.isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--")))) {
            continue;
        }
        if (statement.isEmpty() && line.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
            // Past the 9 characters of "SET TERM ", the rest minus the current terminator is the
            // new one: with ";" in force, "SET TERM ^ ;" gives "^ ;", is chopped to "^ " and
            // trimmed to "^".
            QString rest = line.mid(9).trimmed();
            rest.chop(terminator.size());
            terminator = rest.trimmed();
            continue;
        }
        // The raw line is kept, so indentation inside procedure bodies survives.
        statement += raw + QLatin1Char('\n');
        // Only a terminator at the end of a line ends a statement; one in the middle of a line
        // does not split it.
        if (line.endsWith(terminator)) {
            statement = statement.trimmed();
            // The terminator is chopped after trimming, so trailing spaces and the newline do not
            // hide it.
            statement.chop(terminator.size());
            query.close();
            query.setSql(statement);
            query.execSql();
            statement.clear();
        }
    }
    // Text left after the last terminator still runs as a final statement.
    if (!statement.trimmed().isEmpty()) {
        query.close();
        query.setSql(statement.trimmed());
        query.execSql();
    }
}

// m_lock is taken in the initialiser before begin and held until the guard's members are
// destroyed, after its rollback or commit.
Transaction::Transaction(Connection &connection)
    : m_lock(DatabaseLock)
    , m_connection(connection)
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    // A guard left uncommitted, for example by an exception, rolls back its level.
    if (!m_done) {
        m_connection.rollback();
    }
}

void Transaction::commit()
{
    // Marked done before committing, so the destructor does not call rollback after a commit that
    // threw.
    m_done = true;
    m_connection.commit();
}

} // namespace vimbrel::db
