#pragma once

#include "catalogue/workers/WorkerThread.h"
#include "dialogs/FileTransfer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One entry of a copy run: copy or move, and the catalogue folder id the program clipboard keeps with it (the
// engine neither sets nor reads it).
struct TClipBoardItem {
    bool IsMove = false;
    std::int32_t FolderID = -1;
};

struct TCopyEntry {
    QString Path; // full source path
    TClipBoardItem Item;
};
using TCopyList = QList<TCopyEntry>;

// How an existing destination is handled.
inline constexpr std::uint8_t kOverwriteAsk = 0;
inline constexpr std::uint8_t kOverwriteRename = 1;
inline constexpr std::uint8_t kOverwrite = 2;
inline constexpr std::uint8_t kOverwriteSkip = 3;

// The answer of a conflict: copy to the (possibly changed) destination, or skip the entry.
inline constexpr std::uint8_t kConflictCopy = 2;
inline constexpr std::uint8_t kConflictSkip = 3;

// Applies a decided answer (rename, overwrite or skip) to a conflict: rename reserves a free name beside the
// destination and copies there; overwrite copies unless both names lead to the same file; skip skips. A rename
// that finds no name skips with failure set. Any thread.
std::uint8_t ApplyConflictAnswer(std::uint8_t answer, QString &destination, const QString &source, QString &failure);

// What the copy thread asks of its window. Every call runs on the main thread, while the thread waits.
class ICopyHost {
public:
    virtual ~ICopyHost() = default;
    // The destination of a source when the window has a handler for it; false to use the destination folder.
    virtual bool GetDestName(const QString &source, QString &destination) = 0;
    virtual void StartFile(const QString &path, std::int64_t size) = 0;
    // The blocks written since the last report and their bytes. Posted without waiting (the copy does not stop
    // for the display); all of a file's blocks are reported before the next file starts and before WorkerDone.
    virtual void AddProgress(std::int64_t bytes, int blocks) = 0;
    // kConflictCopy or kConflictSkip; may change destination (to a name it has reserved) or cancel the run. A
    // skip with failure set counts as a failed entry.
    virtual std::uint8_t ResolveConflict(QString &destination, const QString &source, QString &failure) = 0;
    // The last call: the thread's work is over (Execute returns right after it).
    virtual void WorkerDone() = 0;
};

// What a run did, in the order of the list it was given.
struct TCopyResult {
    TCopyList Done; // entries copied or moved completely
    QStringList DestList; // the destination of each entry of Done
    TCopyList Remaining; // entries not come to, or stopped by a cancel, in order
    int Failures = 0; // entries that failed (dropped from both lists; their sources are kept)
    QString FirstFailure; // why the first one failed
    bool Cancelled = false;
};

// The copy worker: takes the entries in order, asks its host about each existing destination, copies or moves
// each file block by block and reports each file and block to the host. A cancel (Terminate) is noticed after a
// conflict call and after each block. A failing entry is counted and the run goes on with the next one. Complete
// copies are synced and put in place a few at a time (each only after its own sync), and always before the run
// ends, a cancelled run included.
class TCopyThread : public vimbrel::workers::WorkerThread {
public:
    // Main thread. destFolder ends with "/"; it names each destination unless the host's GetDestName does.
    TCopyThread(ICopyHost &host, TCopyList list, QString destFolder,
        vimbrel::dialogs::BlockWriter writer = vimbrel::dialogs::SystemBlockWriter());
    ~TCopyThread() override;

    // Main thread, after WaitFor.
    const TCopyResult &Result() const { return m_result; }

protected:
    void Execute() override;

private:
    enum class Step { Next, StopBefore, StopAfter };
    // Copies or moves one entry; says whether the run goes on, or stops with this entry left or done.
    Step CopyEntry(qsizetype index);
    // Syncs the complete copies that wait and puts them in place, in order.
    void CommitWaiting();
    bool IsWaiting(const QString &destination) const;
    void Fail(const QString &reason);
    // Worker thread: counts a block and makes sure a report is on its way to the main thread.
    void ReportBlock(std::int64_t bytes);
    // Main thread: hands the blocks counted so far to the host.
    void FlushProgress();

    ICopyHost &m_host;
    TCopyList m_list;
    QString m_destFolder;
    vimbrel::dialogs::BlockWriter m_writer;
    TCopyResult m_result;
    // Per entry of m_list, where it was put once it is in place.
    std::vector<QString> m_destinations;
    struct Waiting {
        qsizetype index;
        QString destination;
        bool reserved;
        vimbrel::dialogs::PendingCopy copy;
    };
    std::vector<Waiting> m_waiting;
    std::int64_t m_waitingBytes = 0;
    std::atomic<std::int64_t> m_pendingBytes { 0 };
    std::atomic<int> m_pendingBlocks { 0 };
    std::atomic<bool> m_reportPosted { false };
    // Lives on the main thread; block reports are posted to it and dropped with it.
    std::unique_ptr<QObject> m_mainThread;
};
