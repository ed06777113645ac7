#pragma once

// Private to platform/db: access to the Firebird client and conversion of its status into Error.
#include "platform/db/Error.h"

#include <firebird/Interface.h>

#include <string>

namespace vimbrel::db::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();

// A status wrapper owned by one call site; check() throws Error with Firebird's text and the context given.
class Status {
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    bool failed() const;
    std::string message() const;
    void check(const std::string &context);
    void clear();

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Ends an engine handle (close, free, rollback, commit, detach) through end(handle, status). The handle is gone
// either way: when ending fails it is released. Returns Firebird's text of the failure, "" on success.
template <typename Handle, typename End> std::string finish(Handle *handle, End end)
{
    Status status;
    end(handle, &status);
    if (!status.failed()) {
        return {};
    }
    std::string text = status.message();
    handle->release();
    return text;
}

inline std::string close(Firebird::IResultSet *cursor)
{
    return finish(cursor, [](auto *h, auto *s) { h->close(s); });
}

inline std::string close(Firebird::IBlob *blob)
{
    return finish(blob, [](auto *h, auto *s) { h->close(s); });
}

inline std::string rollback(Firebird::ITransaction *transaction)
{
    return finish(transaction, [](auto *h, auto *s) { h->rollback(s); });
}

// Commits; when that fails, rolls back and returns Firebird's text of the failed commit.
inline std::string commitOrRollback(Firebird::ITransaction *transaction)
{
    Status status;
    transaction->commit(&status);
    if (!status.failed()) {
        return {};
    }
    std::string text = status.message();
    rollback(transaction);
    return text;
}

} // namespace vimbrel::db::fb
