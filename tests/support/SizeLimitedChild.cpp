/*
 * Forks a child that caps its own file size with RLIMIT_FSIZE, ignores SIGXFSZ and passes the
 * work's boolean back as its exit status. The parent waits and maps that status to a ChildResult.
 */
#include "support/SizeLimitedChild.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vimbrel::test {

ChildResult runUnderFileSizeLimit(qint64 maxFileBytes, const std::function<bool()> &work)
{
    const pid_t child = fork();
    if (child < 0) {
        return ChildResult::Died;
    }
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { rlim_t(maxFileBytes), rlim_t(maxFileBytes) };
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(2);
        }
        _exit(work() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return ChildResult::Died;
    }
    // Status 2 (setrlimit failed), any other code, or death by a signal all count as Died.
    switch (WEXITSTATUS(status)) {
    case 0:
        return ChildResult::False;
    case 1:
        return ChildResult::True;
    default:
        return ChildResult::Died;
    }
}

} // namespace vimbrel::test
