#pragma once

// Timing and the catalogue request's receiver shared by the benchmarks.
#include "catalogue/workers/ListWorker.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vimbrel::bench {

// Takes a catalogue request's result as the browsing state would.
class RequestReceiver : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() != vimbrel::workers::kDatabaseRequestEvent) {
            return QObject::event(event);
        }
        result = std::move(static_cast<vimbrel::workers::TListReportEvent *>(event)->Result);
        return true;
    }
    std::unique_ptr<vimbrel::workers::TListResult> result;
};

struct Figures {
    double median;
    double min;
    double max;
};

// Runs prepare untimed and work timed, `runs` times.
inline Figures measure(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.front(), ms.back() };
}

// items is read when printing, after the runs given with it have set it.
inline void print(const char *name, const Figures &f, const int &items)
{
    std::printf("%-10s %6d items  median %8.1f ms  min %8.1f ms  max %8.1f ms\n", name, items, f.median, f.min, f.max);
}

} // namespace vimbrel::bench
