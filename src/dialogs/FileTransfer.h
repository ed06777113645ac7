#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace vimbrel::dialogs {

// Files are copied through one buffer of this many bytes, and each block is reported.
inline constexpr std::int64_t kCopyBlockSize = 49152;

// Writes one block to a file descriptor: the bytes written, or -1 with errno set (a short count is continued).
// The machine's write(2) unless a test injects a failing one. Called on the copying thread.
using BlockWriter = std::function<std::int64_t(int fd, const char *data, std::int64_t size)>;
BlockWriter SystemBlockWriter();

// True when both names lead to the same file (same device and inode, links followed); false when either is
// missing.
bool SameFile(const QString &a, const QString &b);

// True when something of that name exists, a dangling link included.
bool PathExists(const QString &path);

// The first free name of the form base(N).ext, N from 0, where the extension is the file name's part from its
// last dot (a leading dot belongs to the name): "IMG_1.jpg" gives "IMG_1(0).jpg", "notes" gives "notes(0)". The
// name is created as an empty file in the same step as it is found free, so nobody else can take it; whoever
// gets it either replaces or removes it. Empty, with error set, when no name can be created. Any thread.
QString MakeFreeName(const QString &path, QString *error = nullptr);

enum class TransferStatus {
    Done, // the destination is complete (and, for a move, the source gone unless error says otherwise)
    Cancelled, // stopped before the end: no destination written, source kept
    Failed, // nothing written, source kept; error says why
};

struct TransferResult {
    TransferStatus status = TransferStatus::Failed;
    QString error; // for Failed; for Done, a moved source that could not be removed
};

struct TransferRequest {
    QString source;
    QString destination;
    bool move = false;
    // The destination may be replaced: an existing file the user chose to overwrite, or a name reserved by
    // MakeFreeName. Otherwise a file that appears there meanwhile is never replaced.
    bool replace = false;
};

// A complete copy in its temporary file beside the destination, waiting to be synced and renamed into place by
// CommitCopy. Dropping it removes the temporary file. Copies waiting together are synced at less cost than one
// by one.
class PendingCopy {
public:
    PendingCopy();
    ~PendingCopy();
    PendingCopy(PendingCopy &&other) noexcept;
    PendingCopy &operator=(PendingCopy &&other) noexcept;

    bool isEmpty() const { return !m_file; }

private:
    friend TransferResult TransferFile(const TransferRequest &, const std::function<void(std::int64_t)> &,
        const std::function<bool(std::int64_t)> &, const BlockWriter &, PendingCopy *);
    friend TransferResult CommitCopy(PendingCopy &pending);
    struct File;
    std::unique_ptr<File> m_file;
};

// Copies or moves one file. A move within one file system is a rename (inode, times and mode kept). A copy goes
// block by block into a temporary file beside the destination, takes the source's mode and times, is synced and
// then renamed over the destination, so an existing destination stays whole until the new one is complete; a
// failed or cancelled copy removes the temporary file. A move across file systems copies so and then removes the
// source. started runs once the size is known; block runs after each block is written (a rename reports the whole
// size as one block) and returns false to stop. A stop after the last block still completes the file. Any thread;
// the callbacks run on it.
// With pending, a complete copy stops before the sync: it comes back as Done with pending holding it, and only
// CommitCopy puts it in place (a rename is done at once and leaves pending empty).
TransferResult TransferFile(const TransferRequest &request, const std::function<void(std::int64_t size)> &started,
    const std::function<bool(std::int64_t bytes)> &block, const BlockWriter &writer, PendingCopy *pending = nullptr);

// Syncs a pending copy, renames it over its destination and, for a move, removes the source. Done (with error
// set when a moved source could not be removed) or Failed; pending is empty afterwards.
TransferResult CommitCopy(PendingCopy &pending);

} // namespace vimbrel::dialogs
