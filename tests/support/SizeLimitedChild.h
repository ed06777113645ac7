#pragma once

#include <QtGlobal>

#include <functional>
#include <ostream>

namespace vimbrel::test {

enum class ChildResult { True, False, Died };

inline void PrintTo(ChildResult result, std::ostream *out)
{
    *out << (result == ChildResult::True ? "true" : result == ChildResult::False ? "false" : "died");
}

// Runs `work` in a forked child whose files cannot grow beyond `maxFileBytes`: a write past it fails with EFBIG
// (SIGXFSZ ignored), as on a full disk. Only `work`'s result comes back; the child ends without running exit
// handlers, so it leaves the test home alone.
ChildResult runUnderFileSizeLimit(qint64 maxFileBytes, const std::function<bool()> &work);

} // namespace vimbrel::test
