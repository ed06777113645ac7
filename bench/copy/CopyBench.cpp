// Copies many 5 MB files and one big file between two folders of one disk through the copy window, and the same
// with cp (and cp followed by syncing the copies, as the window syncs each file), runs taking turns.
//
//   vimbrel_bench_copy [work folder] [runs] [count] [file MB] [big MB]
//
// Defaults: /tmp/vimbrel-copy-bench, 3 runs, 1000 files of 5 MB and one of 2048 MB. The source files are made
// once and kept in the work folder; each run copies into a fresh folder beside them, removed afterwards.
#include "dialogs/CopyForm.h"
#include "dialogs/ModalResult.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// A file already at the wanted size counts as made, whatever its bytes, so the sources survive
// between launches and are only written once. Otherwise one mebibyte of xorshift bytes, seeded by
// `seed`, is made and written over and over until `bytes` is reached; a different seed gives each
// file a different chunk.
bool makeFile(const QString &path, qint64 bytes, int seed)
{
    if (QFileInfo(path).size() == bytes) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u + static_cast<quint32>(seed);
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        chunk[i] = static_cast<char>(x);
    }
    // A size that is not a multiple of 1,048,576 ends with one short write of the remainder. For
    // example, 5 MB is 5,242,880 bytes, so it is exactly five full writes. A short or failed write
    // returns false and leaves a smaller file, which the size check will not take as made next
    // time.
    for (qint64 left = bytes; left > 0; left -= chunk.size()) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n) {
            return false;
        }
    }
    return true;
}

// Leaves no dirty pages behind for the next contender to pay for.
void settle(const QString &folder)
{
    // syncfs flushes the whole file system that holds the folder, not just the folder. If the
    // folder cannot be opened, nothing is flushed and nothing is reported.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The copy window is run modally. Only `exec()` is timed, so building the list and the window
// stays out of the figure.
double runOurs(const QStringList &files, const QString &dest)
{
    TdrkCopyForm form;
    form.SetOverwriteMode(kOverwrite);
    for (const QString &file : files) {
        form.CopyList.append({ file, { false, -1 } });
    }
    form.CopyDestFolder = dest;
    QElapsedTimer timer;
    timer.start();
    const int result = form.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A short or failed copy is only printed. Its time is still returned and counted in the
    // figures.
    if (result != mrOk || form.CopyDestList.size() != files.size()) {
        std::fprintf(stderr, "copy window: result %d, %lld of %lld copied: %s\n", result,
            static_cast<long long>(form.CopyDestList.size()), static_cast<long long>(files.size()),
            qPrintable(form.FirstFailure()));
    }
    return seconds;
}

bool runProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // The wait has no time limit. Success needs a normal exit with code 0, and the child's output
    // goes straight to this process's own channels.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One `cp -t dest` takes every source at once. With `syncCopies`, `sync --data` then runs on the
// copied names inside the same timing, and its result is ignored.
double runCp(const QStringList &files, const QString &dest, bool syncCopies)
{
    QElapsedTimer timer;
    timer.start();
    if (!runProcess(QStringLiteral("cp"), QStringList { QStringLiteral("-t"), dest } + files)) {
        std::fprintf(stderr, "cp failed\n");
    }
    if (syncCopies) {
        QStringList copies;
        for (const QString &file : files) {
            copies << dest + QFileInfo(file).fileName();
        }
        runProcess(QStringLiteral("sync"), QStringList { QStringLiteral("--data") } + copies);
    }
    return timer.nsecsElapsed() / 1e9;
}

struct Figures {
    double median = 0;
    double low = 0;
    double high = 0;
};

// The times are taken by value, so sorting leaves the caller's vector alone. An even count
// averages the two middle values: {2, 4, 6, 9} gives 5, while {2, 4, 9} gives 4.
Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return { median, times.front(), times.back() };
}

} // namespace

int main(int argc, char **argv)
{
    // This is set unconditionally, overriding any platform the caller chose.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/vimbrel-copy-bench");
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
    // The MB arguments are scaled by 1024 * 1024, so the default 5 becomes 5,242,880 bytes.
    const qint64 fileBytes = (argc > 4 ? std::atoll(argv[4]) : 5) * 1024 * 1024;
    const qint64 bigBytes = (argc > 5 ? std::atoll(argv[5]) : 2048) * 1024 * 1024;

    QDir().mkpath(work + "/small");
    QDir().mkpath(work + "/big");
    QStringList small;
    for (int i = 0; i < count; ++i) {
        small << QStringLiteral("%1/small/IMG_%2.jpg").arg(work).arg(i, 4, 10, QLatin1Char('0'));
        if (!makeFile(small.last(), fileBytes, i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(small.last()));
            return 1;
        }
    }
    const QStringList big { work + "/big/big.bin" };
    if (!makeFile(big[0], bigBytes, 7)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(big[0]));
        return 1;
    }
    // Settling before the first run keeps the dirty pages of freshly made sources from being
    // charged to whichever contender goes first.
    settle(work);

    const std::vector<std::pair<const char *, QStringList>> sets { { "small files", small }, { "one big file", big } };
    // Index 0 is the window, 1 is plain cp, and 2 is cp with sync. The `who == 0` and `who == 2`
    // tests below depend on this order.
    const std::vector<const char *> contenders { "copy window", "cp", "cp + sync --data" };
    std::map<std::pair<int, int>, std::vector<double>> times;
    for (int run = 0; run < runs; ++run) {
        for (int set = 0; set < static_cast<int>(sets.size()); ++set) {
            for (int k = 0; k < static_cast<int>(contenders.size()); ++k) {
                // Taking turns, so that no contender always runs first on a cold or a busy disk.
                const int who = (k + run) % static_cast<int>(contenders.size());
                // A single output folder is emptied before and after every copy, so each contender
                // writes into an empty folder and copies never pile up on the disk.
                const QString dest = work + "/out/";
                QDir(dest).removeRecursively();
                QDir().mkpath(dest);
                settle(work);
                const QStringList &files = sets[static_cast<size_t>(set)].second;
                const double seconds = who == 0 ? runOurs(files, dest) : runCp(files, dest, who == 2);
                times[{ set, who }].push_back(seconds);
                std::printf("run %d  %-13s %-17s %8.2f s\n", run + 1, sets[static_cast<size_t>(set)].first,
                    contenders[static_cast<size_t>(who)], seconds);
                std::fflush(stdout);
                QDir(dest).removeRecursively();
            }
        }
    }

    std::printf("\n%-13s %-17s %9s %9s %9s %10s %12s\n", "set", "contender", "median s", "min s", "max s", "MB/s",
        "window/this");
    for (int set = 0; set < static_cast<int>(sets.size()); ++set) {
        // The rate counts the whole set: `count * fileBytes` for the small files, or `bigBytes`
        // for the big one. It is divided by 1,048,576 and by the median seconds.
        const double bytes = set == 0 ? static_cast<double>(fileBytes) * count : static_cast<double>(bigBytes);
        // The last column is the window's median over this contender's median. For example, a
        // window taking 20 s against cp taking 10 s gives 2.00x, and the window's own row is
        // always 1.00x.
        const Figures ours = figuresOf(times[{ set, 0 }]);
        for (int who = 0; who < static_cast<int>(contenders.size()); ++who) {
            const Figures f = figuresOf(times[{ set, who }]);
            std::printf("%-13s %-17s %9.2f %9.2f %9.2f %10.0f %11.2fx\n", sets[static_cast<size_t>(set)].first,
                contenders[static_cast<size_t>(who)], f.median, f.low, f.high, bytes / 1048576.0 / f.median,
                ours.median / f.median);
        }
    }
    return 0;
}
