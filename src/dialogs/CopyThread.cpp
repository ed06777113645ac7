#include "dialogs/CopyThread.h"

#include "dialogs/ExceptionText.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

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

TCopyThread::~TCopyThread()
{
    Terminate();
    WaitFor();
}

void TCopyThread::Fail(const QString &reason)
{
    if (m_result.Failures++ == 0) {
        m_result.FirstFailure = reason;
    }
}

void TCopyThread::ReportBlock(std::int64_t bytes)
{
    m_pendingBytes.fetch_add(bytes);
    m_pendingBlocks.fetch_add(1);
    if (!m_reportPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            m_mainThread.get(), [this] { FlushProgress(); }, Qt::QueuedConnection);
    }
}

void TCopyThread::FlushProgress()
{
    m_reportPosted.store(false);
    const int blocks = m_pendingBlocks.exchange(0);
    const std::int64_t bytes = m_pendingBytes.exchange(0);
    if (blocks > 0) {
        m_host.AddProgress(bytes, blocks);
    }
}

void TCopyThread::Execute()
{
    qsizetype i = 0;
    try {
        for (; i < m_list.size(); ++i) {
            if (Terminated()) {
                break;
            }
            const Step step = CopyEntry(m_list[i]);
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
    m_result.Cancelled = Terminated();
    m_result.Remaining = m_list.mid(i);
    Synchronize([this] {
        FlushProgress();
        m_host.WorkerDone();
    });
}

TCopyThread::Step TCopyThread::CopyEntry(const TCopyEntry &entry)
{
    using namespace vimbrel::dialogs;
    const QString &source = entry.Path;
    QString destination;
    bool named = false;
    Synchronize([&] { named = m_host.GetDestName(source, destination); });
    if (!named) {
        destination = m_destFolder + QFileInfo(source).fileName();
    }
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
        const auto dropReserved = [&] {
            if (reserved) {
                QFile::remove(destination);
            }
        };
        if (Terminated()) {
            dropReserved();
            return Step::StopBefore;
        }
        if (answer != kConflictCopy || SameFile(destination, source)) {
            dropReserved();
            if (!failure.isEmpty()) {
                Fail(failure);
            }
            return Step::Next;
        }
        replace = true;
    }

    TransferRequest request { source, destination, entry.Item.IsMove, replace };
    const TransferResult result = TransferFile(
        request,
        [&](std::int64_t size) {
            Synchronize([&] {
                FlushProgress();
                m_host.StartFile(source, size);
            });
        },
        [&](std::int64_t bytes) {
            ReportBlock(bytes);
            return !Terminated();
        },
        m_writer);
    switch (result.status) {
    case TransferStatus::Done:
        m_result.Done.append(entry);
        m_result.DestList.append(destination);
        if (!result.error.isEmpty()) {
            Fail(result.error);
        }
        return Terminated() ? Step::StopAfter : Step::Next;
    case TransferStatus::Cancelled:
        if (reserved) {
            QFile::remove(destination);
        }
        return Step::StopBefore;
    case TransferStatus::Failed:
        if (reserved) {
            QFile::remove(destination);
        }
        Fail(result.error);
        return Terminated() ? Step::StopAfter : Step::Next;
    }
    return Step::Next;
}
