#pragma once

// The folder reader run as the main window runs it, for the benchmarks.
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadFolderOpening.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace vimbrel::bench {

// Takes the reader's result as the main window would; a failed read is printed and kept.
class FolderReaderReceiver : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() != vimbrel::workers::kFolderOpenedEvent) {
            return QObject::event(event);
        }
        result = std::move(static_cast<vimbrel::workers::TListReportEvent *>(event)->Result);
        if (result && result->Failed()) {
            std::fprintf(stderr, "reader failed: %s\n", qPrintable(result->ErrorText));
        }
        return true;
    }
    std::unique_ptr<vimbrel::workers::TListResult> result;
};

// Reads the folder on the reader's thread and hands its result to the receiver; returns when it is taken.
inline void runFolderReader(
    const QString &folder, FolderReaderReceiver &receiver, const TSortObject &sort, bool autoRotate)
{
    TThreadFolderOpening reader;
    reader.Folder = folder;
    reader.AutoRotate = autoRotate;
    reader.Target = &receiver;
    reader.Snapshot.Sort.Assign(sort);
    reader.Start();
    reader.WaitFor();
    QCoreApplication::sendPostedEvents(&receiver, vimbrel::workers::kFolderOpenedEvent);
}

} // namespace vimbrel::bench
