/*
 * Copies or moves single files with POSIX calls, so that an existing destination is replaced only
 * by a finished, synced copy. TransferFile first tries a rename for moves; otherwise it streams
 * the source through one buffer into a TemporaryFile in the destination's folder, reports through
 * the started and block callbacks and pushes written data towards the disk as it goes. The
 * finished file is wrapped in a PendingCopy that is either returned or handed straight to
 * CommitCopy, which syncs it, renames it into place with renamePath and removes a moved source. Fd
 * and TemporaryFile close and remove whatever an early return leaves behind.
 */
#include "dialogs/FileTransfer.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vimbrel::dialogs {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope; release() hands it over.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Renames without replacing an existing target unless asked to; 0 or -1 with errno.
int renamePath(const QByteArray &from, const QByteArray &to, bool replace)
{
    if (replace) {
        return ::rename(from.constData(), to.constData());
    }
    // RENAME_NOREPLACE makes the kernel fail with EEXIST instead of replacing a target, checking
    // and renaming in one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL or ENOSYS mean the flag or the call is not supported; any other error, such as EEXIST
    // or EXDEV, is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // A file system without the flag: a hard link fails on an existing target just the same.
    if (::link(from.constData(), to.constData()) != 0) {
        return -1;
    }
    ::unlink(from.constData());
    return 0;
}

// Reads until size bytes are in or the file ends, retrying interrupted reads, so a count below
// size only ever means end of file; TransferFile relies on that to find the last block. Gives -1
// with errno on error.
std::int64_t readBlock(int fd, char *buffer, std::int64_t size)
{
    std::int64_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, static_cast<size_t>(size - total));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    return total;
}

// Loops over short writes until every byte is out, retrying EINTR.
bool writeBlock(const BlockWriter &writer, int fd, const char *data, std::int64_t size)
{
    while (size > 0) {
        const std::int64_t n = writer(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A writer that makes no progress counts as an I/O error, so the loop cannot spin forever.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// A temporary file that is removed unless it has been renamed into place.
class TemporaryFile {
public:
    // mkostemp fills in the trailing XXXXXX of m_name in place, so m_name holds the real file name
    // afterwards.
    explicit TemporaryFile(QByteArray pattern)
        : m_name(std::move(pattern))
        , m_fd(::mkostemp(m_name.data(), O_CLOEXEC))
    {
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        // A file closed through close() (kClosed) is still removed when not committed; only a
        // failed mkostemp, which made no file, is skipped.
        if (!m_committed && m_fd != kNoFile) {
            ::unlink(m_name.constData());
        }
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    // Closes the file, keeping errno of a failed close.
    bool close()
    {
        // Marked closed before the call, so the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = m_fd;
        m_fd = kClosed;
        return ::close(fd) == 0;
    }
    bool commit(const QByteArray &target, bool replace)
    {
        // Once renamed, the temporary name is gone, so the destructor must not unlink it.
        m_committed = renamePath(m_name, target, replace) == 0;
        return m_committed;
    }

private:
    static constexpr int kNoFile = -1; // mkostemp failed: nothing to remove
    static constexpr int kClosed = -2;
    QByteArray m_name;
    int m_fd;
    bool m_committed = false;
};

// 8 MiB: how much new data piles up before it is pushed towards the disk.
constexpr std::int64_t kWriteBackEvery = 8 << 20;

TransferResult failed(const QString &what, int error)
{
    return { TransferStatus::Failed, what + QStringLiteral(": ") + errnoText(error) };
}

} // namespace

// What CommitCopy needs after TransferFile has returned: the open temporary file and the request's
// names, encoded for system calls and as given for messages.
struct PendingCopy::File {
    explicit File(QByteArray pattern)
        : temporary(std::move(pattern))
    {
    }
    TemporaryFile temporary;
    QByteArray source;
    QByteArray destination;
    QString sourceName;
    QString destinationName;
    bool move = false;
    bool replace = false;
};

PendingCopy::PendingCopy() = default;
PendingCopy::~PendingCopy() = default;
PendingCopy::PendingCopy(PendingCopy &&other) noexcept = default;
PendingCopy &PendingCopy::operator=(PendingCopy &&other) noexcept = default;

BlockWriter SystemBlockWriter()
{
    return [](int fd, const char *data, std::int64_t size) -> std::int64_t {
        return ::write(fd, data, static_cast<size_t>(size));
    };
}

// stat follows links, so a link and its target count as the same file.
bool SameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0) {
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// lstat does not follow links, so a link whose target is gone still counts; an empty path never
// does.
bool PathExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString MakeFreeName(const QString &path, QString *error)
{
    // A dot at or before the start of the file name is no extension: "/tmp/.profile" gives
    // "/tmp/.profile(0)", and "/a.b/c", whose only dot is in a folder name, gives "/a.b/c(0)".
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= nameStart) {
        dot = path.size();
    }
    const QString base = path.left(dot);
    const QString extension = path.mid(dot);
    for (long long n = 0;; ++n) {
        const QString candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
        // O_EXCL with O_CREAT creates the file only if the name is free, so finding and taking the
        // name are one step; EEXIST moves on to the next number.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Any other error, such as a missing folder or no permission, would recur for every
        // number, so the search stops.
        if (errno != EEXIST) {
            if (error) {
                *error = candidate + QStringLiteral(": ") + errnoText(errno);
            }
            return {};
        }
    }
}

TransferResult TransferFile(const TransferRequest &request, const std::function<void(std::int64_t size)> &started,
    const std::function<bool(std::int64_t bytes)> &block, const BlockWriter &writer, PendingCopy *pending)
{
    const QByteArray source = QFile::encodeName(request.source);
    const QByteArray destination = QFile::encodeName(request.destination);
    struct stat sourceStat {};
    if (::stat(source.constData(), &sourceStat) != 0) {
        return failed(request.source, errno);
    }
    // Only regular files are copied: a folder reports EISDIR, any other kind EINVAL.
    if (!S_ISREG(sourceStat.st_mode)) {
        return failed(request.source, S_ISDIR(sourceStat.st_mode) ? EISDIR : EINVAL);
    }

    if (request.move) {
        // The rename moves the whole file at once and is reported as one block; its return value
        // is not checked, since nothing is left to stop.
        if (renamePath(source, destination, request.replace) == 0) {
            started(sourceStat.st_size);
            block(sourceStat.st_size);
            return { TransferStatus::Done, {} };
        }
        // EXDEV means source and destination are on different file systems; the move then goes on
        // as a copy whose commit removes the source.
        if (errno != EXDEV) {
            return failed(request.destination, errno);
        }
    }

    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        return failed(request.source, errno);
    }
    // Read again from the open descriptor, so size, mode and times belong to the file actually
    // read even if the name changed after the first stat.
    if (::fstat(in.get(), &sourceStat) != 0) {
        return failed(request.source, errno);
    }
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const qsizetype slash = destination.lastIndexOf('/');
    // The temporary file sits in the destination's folder, so the final rename stays within one
    // file system: "/a/b/c.jpg" gives "/a/b/.vimbrel-copy-" plus six characters chosen by
    // mkostemp; a destination without a slash uses the current folder.
    auto file = std::make_unique<PendingCopy::File>(
        (slash >= 0 ? destination.left(slash + 1) : QByteArray()) + ".vimbrel-copy-XXXXXX");
    TemporaryFile &out = file->temporary;
    if (out.fd() < 0) {
        return failed(request.destination, errno);
    }

    started(sourceStat.st_size);
    const std::unique_ptr<char[]> buffer(new char[kCopyBlockSize]);
    std::int64_t written = 0;
    std::int64_t flushed = 0;
    for (;;) {
        const std::int64_t n = readBlock(in.get(), buffer.get(), kCopyBlockSize);
        if (n < 0) {
            return failed(request.source, errno);
        }
        if (n > 0 && !writeBlock(writer, out.fd(), buffer.get(), n)) {
            return failed(request.destination, errno);
        }
        written += n;
        // Writing back as the copy goes keeps the final sync short, and waiting for the range before the last
        // keeps a big file from filling the page cache with dirty pages.
        if (written - flushed >= kWriteBackEvery) {
            ::sync_file_range(out.fd(), flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
            // Worked through: with 49152-byte blocks the first push comes after 171 blocks, at
            // 8404992 bytes, with flushed 0 so nothing is waited for; at the next push flushed is
            // 8404992 and the wait covers the 8 MiB ending there, bytes 16384 to 8404992.
            if (flushed >= kWriteBackEvery) {
                ::sync_file_range(out.fd(), flushed - kWriteBackEvery, kWriteBackEvery,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            }
            flushed = written;
        }
        // A block shorter than 49152 bytes is the last; a size that is an exact multiple ends with
        // one empty read, and block is then called with 0.
        const bool complete = n < kCopyBlockSize;
        const bool goOn = block(n);
        if (complete) {
            break;
        }
        // A stop on the last block is ignored because the file is already whole; an earlier one
        // returns and the temporary file's destructor removes it.
        if (!goOn) {
            return { TransferStatus::Cancelled, {} };
        }
    }

    const struct timespec times[2] = { sourceStat.st_atim, sourceStat.st_mtim };
    // Only the permission bits are copied, so set-user-ID, set-group-ID and sticky bits are
    // dropped; access and modification times come from the source.
    if (::fchmod(out.fd(), sourceStat.st_mode & 0777) != 0 || ::futimens(out.fd(), times) != 0) {
        return failed(request.destination, errno);
    }
    file->source = source;
    file->destination = destination;
    file->sourceName = request.source;
    file->destinationName = request.destination;
    file->move = request.move;
    file->replace = request.replace;
    PendingCopy local;
    // Without pending the copy is parked in a local and committed before returning.
    PendingCopy &target = pending ? *pending : local;
    target.m_file = std::move(file);
    if (pending) {
        // The sync that follows later finds most of the file on the disk already.
        ::sync_file_range(target.m_file->temporary.fd(), flushed, 0, SYNC_FILE_RANGE_WRITE);
        return { TransferStatus::Done, {} };
    }
    return CommitCopy(local);
}

TransferResult CommitCopy(PendingCopy &pending)
{
    // An empty PendingCopy, such as one after a rename or one already committed, fails without
    // touching the disk.
    if (!pending.m_file) {
        return { TransferStatus::Failed, QStringLiteral("nothing to commit") };
    }
    // Taken out first, so pending is empty on every return, and on failure the temporary file is
    // removed when file goes out of scope.
    const std::unique_ptr<PendingCopy::File> file = std::move(pending.m_file);
    TemporaryFile &out = file->temporary;
    // Syncing before the rename means the destination name never points at unwritten data; the
    // steps stop at the first failure, and errno is that step's.
    if (::fsync(out.fd()) != 0 || !out.close() || !out.commit(file->destination, file->replace)) {
        return failed(file->destinationName, errno);
    }
    // The source is removed only after the copy is in place; if that fails the result is still
    // Done, with the error naming the source.
    if (file->move && ::unlink(file->source.constData()) != 0) {
        return { TransferStatus::Done, file->sourceName + QStringLiteral(": ") + errnoText(errno) };
    }
    return { TransferStatus::Done, {} };
}

} // namespace vimbrel::dialogs
