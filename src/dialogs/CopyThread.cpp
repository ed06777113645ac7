/*
 * Runs a copy or move list on a worker thread, one entry at a time: CopyEntry names each
 * destination, asks the host about an existing file, transfers the file and either records where
 * it went or queues the complete copy for CommitWaiting to sync and put in place later. Host calls
 * go through Synchronize and run on the main thread while the worker waits, except block progress,
 * which is counted in atomics and posted to an object living on the main thread. Execute turns the
 * per-entry destinations into Done and DestList, puts everything from the stop point on into
 * Remaining, and ends with WorkerDone.
 */
#include "dialogs/CopyThread.h"

#include "core/ExceptionText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Complete copies are synced together once this many wait, or this many bytes.
constexpr size_t kWaitingFiles = 16;
// 64 << 20 is 67108864 bytes; e.g. twenty 1 MiB files are committed when the 16th one waits, while
// a single 100 MiB copy is committed as soon as it is queued.
constexpr std::int64_t kWaitingBytes = 64 << 20;

} // namespace

// Any answer other than rename or overwrite, ask included, skips; a failed rename leaves
// destination unchanged.
std::uint8_t ApplyConflictAnswer(std::uint8_t answer, QString &destination, const QString &source, QString &failure)
{
    using vimbrel::dialogs::MakeFreeName;
    using vimbrel::dialogs::SameFile;
    if (answer == kOverwriteRename) {
        const QString free = MakeFreeName(destination, &failure);
        if (free.isEmpty()) {
            return kConflictSkip;
        }
        destination = free;
        return kConflictCopy;
    }
    if (answer == kOverwrite) {
        return SameFile(destination, source) ? kConflictSkip : kConflictCopy;
    }
    return kConflictSkip;
}

TCopyThread::TCopyThread(ICopyHost &host, TCopyList list, QString destFolder, vimbrel::dialogs::BlockWriter writer)
    : m_host(host)
    , m_list(std::move(list))
    , m_destFolder(std::move(destFolder))
    , m_writer(std::move(writer))
    , m_mainThread(std::make_unique<QObject>())
{
}

// Terminate comes before WaitFor so a running Execute stops at its next check instead of finishing
// the list, and the members it uses stay alive until it has returned.
TCopyThread::~TCopyThread()
{
    Terminate();
    WaitFor();
}

void TCopyThread::Fail(const QString &reason)
{
    // Post-increment: the reason is kept only when no failure was counted before this call.
    if (m_result.Failures++ == 0) {
        m_result.FirstFailure = reason;
    }
}

void TCopyThread::ReportBlock(std::int64_t bytes)
{
    m_pendingBytes.fetch_add(bytes);
    m_pendingBlocks.fetch_add(1);
    // Only the first block since the last flush posts a call; later ones just add to the counters,
    // e.g. five blocks before the main thread gets round to it give one AddProgress(sum, 5).
    if (!m_reportPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            m_mainThread.get(), [this] { FlushProgress(); }, Qt::QueuedConnection);
    }
}

void TCopyThread::FlushProgress()
{
    // The flag is cleared before the counters are taken, so a block counted in between posts its
    // own report instead of being stranded; that later report may then find zero blocks, and the
    // check below drops it.
    m_reportPosted.store(false);
    const int blocks = m_pendingBlocks.exchange(0);
    const std::int64_t bytes = m_pendingBytes.exchange(0);
    if (blocks > 0) {
        m_host.AddProgress(bytes, blocks);
    }
}

void TCopyThread::Execute()
{
    // One slot per entry; a slot left empty means the entry was not placed (skipped, failed,
    // missing source or not reached).
    m_destinations.assign(static_cast<size_t>(m_list.size()), QString());
    qsizetype i = 0;
    try {
        for (; i < m_list.size(); ++i) {
            if (Terminated()) {
                break;
            }
            const Step step = CopyEntry(i);
            // The entry was dealt with, so i moves past it and it is left out of Remaining.
            if (step == Step::StopAfter) {
                ++i;
            }
            if (step != Step::Next) {
                break;
            }
        }
    } catch (...) {
        // The entry at hand was dropped; the run ends with the failure reported.
        Fail(ExceptionText(std::current_exception()));
        ++i;
    }
    // Complete copies are put in place whatever ended the run.
    CommitWaiting();
    // Only entries before i are considered, in list order, so DestList lines up with Done index
    // for index.
    for (qsizetype k = 0; k < i; ++k) {
        if (!m_destinations[static_cast<size_t>(k)].isEmpty()) {
            m_result.Done.append(m_list[k]);
            m_result.DestList.append(m_destinations[static_cast<size_t>(k)]);
        }
    }
    m_result.Cancelled = Terminated();
    m_result.Remaining = m_list.mid(i);
    // The last flush comes before WorkerDone so the host has every counted block before it hears
    // the run is over.
    Synchronize([this] {
        FlushProgress();
        m_host.WorkerDone();
    });
}

void TCopyThread::CommitWaiting()
{
    for (Waiting &waiting : m_waiting) {
        const vimbrel::dialogs::TransferResult result = vimbrel::dialogs::CommitCopy(waiting.copy);
        // A commit that reports Done with an error still places the file and also counts a
        // failure.
        if (result.status == vimbrel::dialogs::TransferStatus::Done) {
            m_destinations[static_cast<size_t>(waiting.index)] = waiting.destination;
            if (!result.error.isEmpty()) {
                Fail(result.error);
            }
            continue;
        }
        // A name the host reserved is removed so no placeholder stays behind for a copy that was
        // not put in place.
        if (waiting.reserved) {
            QFile::remove(waiting.destination);
        }
        Fail(result.error);
    }
    // Emptying the list and zeroing the bytes restart the 16-file and 64 MiB thresholds.
    m_waiting.clear();
    m_waitingBytes = 0;
}

bool TCopyThread::IsWaiting(const QString &path) const
{
    return std::any_of(
        m_waiting.begin(), m_waiting.end(), [&](const Waiting &waiting) { return waiting.destination == path; });
}

TCopyThread::Step TCopyThread::CopyEntry(qsizetype index)
{
    using namespace vimbrel::dialogs;
    const TCopyEntry &entry = m_list[index];
    const QString &source = entry.Path;
    QString destination;
    bool named = false;
    // The host is asked on the main thread; false falls back to the destination folder plus the
    // source's file name, e.g. "/dst/" + "a.jpg".
    Synchronize([&] { named = m_host.GetDestName(source, destination); });
    if (!named) {
        destination = m_destFolder + QFileInfo(source).fileName();
    }
    // A copy still waiting to be put in place may be what this entry reads or would collide with.
    if (IsWaiting(source) || IsWaiting(destination)) {
        CommitWaiting();
    }
    // A vanished source is passed over without a failure or a destination, so it appears in no
    // list of the result.
    if (!PathExists(source)) {
        return Step::Next;
    }

    bool replace = false;
    bool reserved = false;
    if (PathExists(destination)) {
        QString answered = destination;
        std::uint8_t answer = kConflictSkip;
        QString failure;
        Synchronize([&] { answer = m_host.ResolveConflict(answered, source, failure); });
        // A changed destination is a name the host reserved for this entry.
        reserved = answered != destination;
        destination = answered;
        // Every way out of the conflict that does not copy removes the name the host reserved.
        const auto dropReserved = [&] {
            if (reserved) {
                QFile::remove(destination);
            }
        };
        // A cancel made during the conflict call stops before this entry, so it stays in
        // Remaining.
        if (Terminated()) {
            dropReserved();
            return Step::StopBefore;
        }
        // Even a copy answer is skipped when both names lead to the same file, so a file is never
        // copied onto itself.
        if (answer != kConflictCopy || SameFile(destination, source)) {
            dropReserved();
            if (!failure.isEmpty()) {
                Fail(failure);
            }
            return Step::Next;
        }
        // replace is set only once an existing destination has been agreed to.
        replace = true;
    }

    TransferRequest request { source, destination, entry.Item.IsMove, replace };
    PendingCopy pending;
    std::int64_t size = 0;
    const TransferResult result = TransferFile(
        request,
        [&](std::int64_t fileSize) {
            size = fileSize;
            // Flushing first makes the previous file's blocks reach the host before StartFile of
            // this one.
            Synchronize([&] {
                FlushProgress();
                m_host.StartFile(source, fileSize);
            });
        },
        [&](std::int64_t bytes) {
            ReportBlock(bytes);
            // Returning false once a cancel is seen lets the transfer stop after this block.
            return !Terminated();
        },
        m_writer, &pending);
    switch (result.status) {
    case TransferStatus::Done:
        // Empty pending means the transfer already put the file in place; otherwise the copy waits
        // for a batched sync.
        if (pending.isEmpty()) {
            m_destinations[static_cast<size_t>(index)] = destination;
        } else {
            m_waiting.push_back({ index, destination, reserved, std::move(pending) });
            m_waitingBytes += size;
            if (m_waiting.size() >= kWaitingFiles || m_waitingBytes >= kWaitingBytes) {
                CommitWaiting();
            }
        }
        if (!result.error.isEmpty()) {
            Fail(result.error);
        }
        // Finished but cancelled meanwhile: StopAfter keeps the finished entry out of Remaining.
        return Terminated() ? Step::StopAfter : Step::Next;
    case TransferStatus::Cancelled:
        if (reserved) {
            QFile::remove(destination);
        }
        // Cancelled mid-file: the entry stays in Remaining and any reserved name is removed.
        return Step::StopBefore;
    case TransferStatus::Failed:
        if (reserved) {
            QFile::remove(destination);
        }
        Fail(result.error);
        // The failure is counted and the run goes on with the next entry unless cancelled.
        return Terminated() ? Step::StopAfter : Step::Next;
    }
    return Step::Next;
}
