/*
 * Exercises the copy engine below the windows: the free-name maker, single-file transfer, the
 * TCopyThread worker run to its end, and the progress arithmetic. A recording host plays the
 * window's part. It answers conflicts through ApplyConflictAnswer with a fixed mode and sums the
 * progress the worker reports. Injected block writers fail or cancel at a chosen write count.
 * Tests then check what is left on disk, which entries land in Done, DestList and Remaining, and
 * the failure count. Some tests need a private tmpfs for a second, full or read-only file system,
 * and fall back or skip without one.
 */
#include "CopyFixtures.h"

#include "support/QtPrinters.h"

#include "dialogs/CopyFigures.h"
#include "dialogs/CopyThread.h"
#include "dialogs/FileTransfer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

using namespace vimbrel::dialogs;
using vimbrel::test::folderEntries;
using vimbrel::test::identityOf;
using vimbrel::test::makeTempFolder;
using vimbrel::test::readFile;
using vimbrel::test::writeFile;

namespace {

// A window stand-in: answers conflicts by a fixed mode and records what the worker reports.
class RecordingHost : public ICopyHost {
public:
    // The mode handed to ApplyConflictAnswer for every conflict; it is skip unless a test sets
    // another.
    std::uint8_t mode = kOverwriteSkip;
    std::int64_t bytes = 0;
    int blocks = 0;
    bool done = false;

    bool GetDestName(const QString &, QString &) override { return false; }
    void StartFile(const QString &, std::int64_t) override {}
    // Sums both the bytes and the counts, so a test can see that a rename reports its whole size
    // as one count.
    void AddProgress(std::int64_t reported, int count) override
    {
        bytes += reported;
        blocks += count;
    }
    std::uint8_t ResolveConflict(QString &destination, const QString &source, QString &failure) override
    {
        return ApplyConflictAnswer(mode, destination, source, failure);
    }
    // runCopy checks this flag after WaitFor to show that the worker signalled its end.
    void WorkerDone() override { done = true; }
};

// Wraps a path and its move flag into a TCopyEntry with -1 as the pair's second value, the same
// shape CopyWindows::run builds.
TCopyEntry entry(const QString &path, bool move)
{
    return { path, { move, -1 } };
}

// Runs a worker to completion: the thread object lives on this stack, and Start then WaitFor block
// until it ends, so Result is read only after the worker has stopped. When running is given, the
// caller's writer can reach the thread to call Terminate; the pointer is only valid until this
// returns.
TCopyResult runCopy(RecordingHost &host, const TCopyList &list, const QString &destFolder,
    BlockWriter writer = SystemBlockWriter(), TCopyThread **running = nullptr)
{
    TCopyThread thread(host, list, destFolder, std::move(writer));
    if (running) {
        *running = &thread;
    }
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(host.done);
    return thread.Result();
}

QStringList pathsOf(const TCopyList &list)
{
    QStringList paths;
    for (const TCopyEntry &e : list) {
        paths << e.Path;
    }
    return paths;
}

// Sets the access and modification times to the same whole second, so a copy's mtime can be
// compared with the source's.
void setMtime(const QString &path, time_t seconds)
{
    const struct utimbuf times {
        seconds, seconds
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

TEST(MakeFreeName, TakesTheFirstFreeNameOfTheFormBaseNumberExtension)
{
    struct Case {
        QStringList present; // "name/" is a folder, "name@" a dangling link
        QString asked;
        QString expected;
    };
    // The number goes before the last dot, so "x.tar.gz" becomes "x.tar(0).gz". A name without a
    // dot, or with only a leading one, gets it at the end, and a dot in a folder name is not taken
    // for an extension. A folder and a dangling link also count as taken, so the third case gets
    // a(2).
    const std::vector<Case> cases {
        { { "IMG_1.jpg" }, "IMG_1.jpg", "IMG_1(0).jpg" },
        { { "a.jpg", "a(0).jpg", "a(1).jpg" }, "a.jpg", "a(2).jpg" },
        { { "a.jpg", "a(0).jpg/", "a(1).jpg@" }, "a.jpg", "a(2).jpg" },
        { { "notes" }, "notes", "notes(0)" },
        { { ".hidden" }, ".hidden", ".hidden(0)" },
        { { "x.tar.gz" }, "x.tar.gz", "x.tar(0).gz" },
        { { "d.v/", "d.v/IMG" }, "d.v/IMG", "d.v/IMG(0)" },
    };
    for (const Case &c : cases) {
        // A fresh folder per case keeps the names reserved in one case from taking names in the
        // next.
        const QString folder = makeTempFolder(QStringLiteral("free")) + QLatin1Char('/');
        for (const QString &name : c.present) {
            if (name.endsWith(u'/')) {
                ASSERT_TRUE(QDir().mkpath(folder + name));
            } else if (name.endsWith(u'@')) {
                // The target "nowhere" is never created, so the link dangles yet still occupies
                // the name.
                ASSERT_TRUE(QFile::link(folder + "nowhere", folder + name.chopped(1)));
            } else {
                ASSERT_TRUE(writeFile(folder + name, 10));
            }
        }
        const QString made = MakeFreeName(folder + c.asked);
        EXPECT_EQ(made, folder + c.expected) << c.asked.toStdString();
        // The name is taken at once, so a second call cannot hand it out again.
        EXPECT_TRUE(QFileInfo(made).isFile());
        EXPECT_EQ(QFileInfo(made).size(), 0);
        EXPECT_NE(MakeFreeName(folder + c.asked), made);
    }
    QString error;
    // The folder does not exist, so no name can be reserved: the result is empty and the error
    // text is filled in.
    EXPECT_TRUE(MakeFreeName(makeTempFolder() + "/missing/a.jpg", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(TransferFile, ACopyKeepsContentTimeAndModeAndReportsEveryBlock)
{
    const QString folder = makeTempFolder();
    const QString source = folder + "/two-blocks.jpg";
    // Exactly two blocks of kCopyBlockSize, so the read loop ends on a zero-length read.
    ASSERT_TRUE(writeFile(source, 2 * kCopyBlockSize, 3));
    // Owner read/write plus group read is mode 0640, which the copy is expected to carry over.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    setMtime(source, 1'000'000'000);
    QDir().mkpath(folder + "/out");

    std::vector<std::int64_t> blocks;
    std::int64_t started = -1;
    // The first callback gets the file size once, before copying; the second gets each block's
    // byte count and returns true to go on.
    const TransferResult result = TransferFile(
        { source, folder + "/out/copy.jpg", false, false }, [&](std::int64_t size) { started = size; },
        [&](std::int64_t bytes) {
            blocks.push_back(bytes);
            return true;
        },
        SystemBlockWriter());
    ASSERT_EQ(result.status, TransferStatus::Done) << result.error.toStdString();
    EXPECT_EQ(started, 2 * kCopyBlockSize);
    // A file of whole blocks ends with an empty read, reported too.
    EXPECT_EQ(blocks, (std::vector<std::int64_t> { kCopyBlockSize, kCopyBlockSize, 0 }));
    EXPECT_EQ(readFile(folder + "/out/copy.jpg"), readFile(source));
    EXPECT_EQ(identityOf(folder + "/out/copy.jpg").mtimeNs, identityOf(source).mtimeNs);
    EXPECT_EQ(identityOf(folder + "/out/copy.jpg").mode, 0640u);
    // Only the target name is in the folder, so no temporary file was left behind.
    EXPECT_EQ(folderEntries(folder + "/out"), QStringList("copy.jpg"));
}

TEST(TransferFile, AMoveWithinOneFileSystemIsARenameKeepingInodeTimeAndMode)
{
    const QString folder = makeTempFolder();
    const QString source = folder + "/a.jpg";
    ASSERT_TRUE(writeFile(source, 100000));
    setMtime(source, 1'200'000'000);
    ::chmod(QFile::encodeName(source).constData(), 0604);
    const auto before = identityOf(source);
    QDir().mkpath(folder + "/sub");
    RecordingHost host;
    const TCopyResult result = runCopy(host, { entry(source, true) }, folder + "/sub/");
    EXPECT_EQ(result.DestList, QStringList(folder + "/sub/a.jpg"));
    EXPECT_FALSE(QFile::exists(source));
    const auto after = identityOf(folder + "/sub/a.jpg");
    // The same inode shows a rename, not a copy followed by a delete.
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mtimeNs, before.mtimeNs);
    EXPECT_EQ(after.mode, 0604u);
    EXPECT_EQ(host.bytes, 100000);
    // A rename reports its whole size in one step: 100000 bytes with a count of 1.
    EXPECT_EQ(host.blocks, 1);
}

TEST(CopyThread, TwoFilesOfOneNameFromTwoFoldersMeetAsAConflict)
{
    const QString folder = makeTempFolder();
    const QString out = folder + "/out/";
    QDir().mkpath(out);
    QDir().mkpath(folder + "/one");
    QDir().mkpath(folder + "/two");
    ASSERT_TRUE(writeFile(folder + "/one/IMG.jpg", 100, 1));
    ASSERT_TRUE(writeFile(folder + "/two/IMG.jpg", 200, 2));
    RecordingHost host;
    // Rename mode sends the second IMG.jpg to IMG(0).jpg, and the content checks show that the
    // first listed source keeps the plain name.
    host.mode = kOverwriteRename;
    const TCopyResult result
        = runCopy(host, { entry(folder + "/one/IMG.jpg", false), entry(folder + "/two/IMG.jpg", false) }, out);
    EXPECT_EQ(result.DestList, (QStringList { out + "IMG.jpg", out + "IMG(0).jpg" }));
    EXPECT_EQ(readFile(out + "IMG.jpg"), readFile(folder + "/one/IMG.jpg"));
    EXPECT_EQ(readFile(out + "IMG(0).jpg"), readFile(folder + "/two/IMG.jpg"));
    EXPECT_EQ(result.Failures, 0);
}

TEST(CopyThread, AWriteFailureMidFileKeepsTheOldDestinationAndTheSourceAndTheRunGoesOn)
{
    const QString folder = makeTempFolder();
    // A move across file systems copies; on one file system the test can only show a copy.
    vimbrel::test::PrivateTmpfs other(4 * 1024 * 1024);
    // With a second file system the entries are moves, which across file systems must copy and
    // then delete; without one they are plain copies into another temp folder.
    const bool move = other.available();
    const QString out = move ? other.path() + QLatin1Char('/') : makeTempFolder() + QLatin1Char('/');
    ASSERT_TRUE(writeFile(folder + "/big.jpg", 5 * kCopyBlockSize + 17, 1));
    ASSERT_TRUE(writeFile(folder + "/next.jpg", 1000, 2));
    // An existing 300-byte big.jpg with another seed, which overwrite mode is expected to leave
    // intact when the replacement fails.
    ASSERT_TRUE(writeFile(out + "big.jpg", 300, 9));
    const QByteArray oldDestination = readFile(out + "big.jpg");
    const QByteArray source = readFile(folder + "/big.jpg");

    // The disk fills up in the third block of the first file.
    int writes = 0;
    // The count runs across the whole run: big.jpg is 5 blocks plus 17 bytes, so write 3 is its
    // third block and next.jpg never meets the failure.
    const BlockWriter failingWriter = [&](int fd, const char *data, std::int64_t size) -> std::int64_t {
        if (++writes == 3) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, static_cast<size_t>(size));
    };
    RecordingHost host;
    host.mode = kOverwrite;
    const TCopyResult result
        = runCopy(host, { entry(folder + "/big.jpg", move), entry(folder + "/next.jpg", move) }, out, failingWriter);

    // The old destination bytes are expected intact, so a failed replacement leaves no partial
    // content at the final name.
    EXPECT_EQ(readFile(out + "big.jpg"), oldDestination);
    EXPECT_EQ(readFile(folder + "/big.jpg"), source);
    EXPECT_EQ(result.Failures, 1);
    // The failure text is expected to hold the system message for ENOSPC, taken from strerror so
    // that it matches the locale.
    EXPECT_NE(result.FirstFailure.indexOf(QString::fromLocal8Bit(std::strerror(ENOSPC))), -1)
        << result.FirstFailure.toStdString();
    // Only the completed entry is paired; the failed one is in neither list.
    EXPECT_EQ(pathsOf(result.Done), QStringList(folder + "/next.jpg"));
    EXPECT_EQ(result.DestList, QStringList(out + "next.jpg"));
    EXPECT_TRUE(result.Remaining.isEmpty());
    // Only the two final names exist, so no temporary file from the failed write remains.
    EXPECT_EQ(folderEntries(out), (QStringList { "big.jpg", "next.jpg" }));
}

TEST(CopyThread, AReadOnlyOrFullDestinationKeepsTheOldDestinationAndTheSource)
{
    // A 256 KiB file system against a 600 KiB source runs out of space; the second one is
    // remounted read-only only after its old file is written.
    vimbrel::test::PrivateTmpfs full(256 * 1024);
    vimbrel::test::PrivateTmpfs readOnly(256 * 1024);
    if (!full.available() || !readOnly.available()) {
        GTEST_SKIP() << "no private tmpfs: " << full.whyNot().toStdString();
    }
    const QString folder = makeTempFolder();
    ASSERT_TRUE(writeFile(folder + "/a.jpg", 600 * 1024, 1));
    const QByteArray source = readFile(folder + "/a.jpg");
    // Both targets get the same checks: one failure, nothing done, the old file and the source
    // unchanged, and no extra entry.
    for (vimbrel::test::PrivateTmpfs *target : { &full, &readOnly }) {
        const QString out = target->path() + QLatin1Char('/');
        ASSERT_TRUE(writeFile(out + "a.jpg", 1000, 5));
        const QByteArray oldDestination = readFile(out + "a.jpg");
        if (target == &readOnly) {
            ASSERT_TRUE(target->remountReadOnly());
        }
        RecordingHost host;
        host.mode = kOverwrite;
        // The entry is a move, so a kept source shows that a failed move deletes nothing.
        const TCopyResult result = runCopy(host, { entry(folder + "/a.jpg", true) }, out);
        EXPECT_EQ(result.Failures, 1);
        EXPECT_TRUE(result.Done.isEmpty());
        EXPECT_EQ(readFile(out + "a.jpg"), oldDestination);
        EXPECT_EQ(readFile(folder + "/a.jpg"), source);
        EXPECT_EQ(folderEntries(out), QStringList("a.jpg"));
    }
}

TEST(CopyThread, CancelMidMoveDropsThePartialCopyAndKeepsTheSourceAndTheEntriesNotComeTo)
{
    const QString folder = makeTempFolder();
    const QString out = makeTempFolder() + QLatin1Char('/');
    ASSERT_TRUE(writeFile(folder + "/small.jpg", 10, 1));
    ASSERT_TRUE(writeFile(folder + "/big.jpg", 20 * kCopyBlockSize, 2));
    ASSERT_TRUE(writeFile(folder + "/last.jpg", 10, 3));
    const QByteArray big = readFile(folder + "/big.jpg");

    // Across file systems a move copies, so the cancel meets it in the middle of a file.
    vimbrel::test::PrivateTmpfs other(4 * 1024 * 1024);
    // Without the tmpfs the entries become copies into out, which still pass every block through
    // the writer.
    const QString target = other.available() ? other.path() + QLatin1Char('/') : out;
    RecordingHost host;
    TCopyThread *running = nullptr;
    // Cancel is pressed while the third block of the big file is written.
    int writes = 0;
    const BlockWriter cancellingWriter = [&](int fd, const char *data, std::int64_t size) -> std::int64_t {
        // Write 1 is small.jpg and writes 2 to 4 are big.jpg's first blocks, so Terminate is
        // called during big.jpg while the write itself still goes ahead.
        if (++writes == 4) {
            // runCopy sets running before Start, so here it points at the live thread.
            running->Terminate();
        }
        return ::write(fd, data, static_cast<size_t>(size));
    };
    const bool move = other.available();
    const TCopyList list { entry(folder + "/small.jpg", move), entry(folder + "/big.jpg", move),
        entry(folder + "/last.jpg", move) };
    const TCopyResult result = runCopy(host, list, target, cancellingWriter, &running);

    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(pathsOf(result.Done), QStringList(folder + "/small.jpg"));
    EXPECT_EQ(result.DestList, QStringList(target + "small.jpg"));
    // The interrupted entry is counted as remaining, not as failed, along with the entry never
    // reached.
    EXPECT_EQ(pathsOf(result.Remaining), (QStringList { folder + "/big.jpg", folder + "/last.jpg" }));
    EXPECT_EQ(readFile(folder + "/big.jpg"), big);
    EXPECT_TRUE(QFile::exists(folder + "/last.jpg"));
    // The partial big.jpg is removed from the target.
    EXPECT_EQ(folderEntries(target), QStringList("small.jpg"));
    EXPECT_EQ(result.Failures, 0);
}

TEST(CopyFigures, NeverDivideByZeroAndStayWithinBounds)
{
    struct Case {
        std::int64_t copied, size, finished, total, elapsed;
        int filePercent, totalPercent;
        std::int64_t speed, left;
    };
    // The fields are bytes copied, file size, bytes finished, total and elapsed ms, then the
    // expected percents, speed and time left; with no time elapsed, speed and time left are -1.
    // For example, 50 of 100 bytes with 0 finished of 200 after 1000 ms gives 50 %, 25 %, 50 per
    // second and 150/50 s = 3000 ms left.
    const std::vector<Case> cases {
        { 0, 0, 0, 0, 0, 100, 100, -1, -1 }, // an empty file in an empty run, no time yet
        { 0, 100, 0, 100, 0, 0, 0, -1, -1 }, { 50, 100, 0, 200, 1000, 50, 25, 50, 3000 },
        { 1, 200, 0, 200, 10, 0, 0, 100, 1990 }, // 0.5 % rounds to even
        { 3, 200, 0, 200, 10, 2, 2, 300, 657 }, // 1.5 % rounds to even
        { 100, 100, 400, 300, 1000, 100, 100, 500, 0 }, // a file grown while copied
    };
    for (const Case &c : cases) {
        const TCopyFigures f = ComputeCopyFigures(c.copied, c.size, c.finished, c.total, c.elapsed);
        EXPECT_EQ(f.FilePercent, c.filePercent);
        EXPECT_EQ(f.TotalPercent, c.totalPercent);
        EXPECT_EQ(f.Speed, c.speed);
        EXPECT_EQ(f.LeftMs, c.left);
    }
    EXPECT_EQ(FormatDuration(0), "0:00:00");
    // 43,439,999 ms is 12 h 3 min 59.999 s, shown as 12:03:59, so the part-second is dropped, not
    // rounded.
    EXPECT_EQ(FormatDuration(43'439'999), "12:03:59");
}
