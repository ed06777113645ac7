#pragma once

// The folder reader run as the main window runs it, for the benchmarks.
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadFolderOpening.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <memory>

namespace vimbrel::bench {

// Takes the reader's result as the main window would; a failed read is printed and kept. Notes when the list
// arrived on the clock given.
class FolderReaderReceiver : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() != vimbrel::workers::kFolderOpenedEvent) {
            return QObject::event(event);
        }
        arrived = clock ? clock->nsecsElapsed() / 1e9 : 0;
        result = std::move(static_cast<vimbrel::workers::TListReportEvent *>(event)->Result);
        if (result && result->Failed()) {
            std::fprintf(stderr, "reader failed: %s\n", qPrintable(result->ErrorText));
        }
        if (loop) {
            loop->quit();
        }
        return true;
    }
    std::unique_ptr<vimbrel::workers::TListResult> result;
    const QElapsedTimer *clock = nullptr;
    QEventLoop *loop = nullptr;
    double arrived = -1;
};

// Reads the folder on the reader's thread and hands its result to the receiver as soon as it is posted; returns
// when the reader has ended (its rows written). listSeconds: when the list arrived.
inline void runFolderReader(const QString &folder, FolderReaderReceiver &receiver, const TSortObject &sort,
    bool autoRotate, double *listSeconds = nullptr)
{
    QElapsedTimer clock;
    QEventLoop loop;
    receiver.clock = &clock;
    receiver.loop = &loop;
    receiver.arrived = -1;
    clock.start();
    TThreadFolderOpening reader;
    reader.Folder = folder;
    reader.AutoRotate = autoRotate;
    reader.Target = &receiver;
    reader.Snapshot.Sort.Assign(sort);
    reader.Start();
    loop.exec();
    reader.WaitFor();
    if (listSeconds) {
        *listSeconds = receiver.arrived;
    }
    receiver.clock = nullptr;
    receiver.loop = nullptr;
}

} // namespace vimbrel::bench
