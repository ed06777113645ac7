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

} // namespace vimbrel::db::fb
