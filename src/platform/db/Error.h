#pragma once

#include <stdexcept>
#include <string>

namespace vimbrel::db {

// A failed database call: Firebird's own message, with the statement or file it concerned.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vimbrel::db
