/*
 * Tests the Thumbnails loader against a temporary catalogue, using a name queue and a recursive
 * mutex owned by the fixture, as the browsing state owns them. A test adds names under the lock
 * and then calls Wake. The loader's ThumbnailLoaded and ErrorOccurred signals are collected into
 * loaded and errors, and waitFor runs the event loop until a given name is reported. A fifo stands
 * in for a picture so that the loader blocks inside one known name: the test opens the fifo's
 * write end to wait for the loader to reach it, changes the queue, then closes it to let the
 * loader go on.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/ThumbCache.h"
#include "catalogue/workers/ThreadLoading.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/Helpers.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

using vimbrel::workers::Thumbnails;

namespace {

// The longest wait for one signal, 60 seconds, before a test fails.
constexpr int kWaitMs = 60000;

// The loader over a real catalogue, real pictures and a queue that the test fills as the browsing state does.
class ThreadLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue.open();
        folder = vimbrel::test::makeTempFolder(QStringLiteral("loading")) + QLatin1Char('/');
        // The loader keeps references to the fixture's queue and lock, so both must outlive it.
        thumbs = std::make_unique<Thumbnails>(queue, queueLock, 100);
        QObject::connect(
            thumbs.get(), &Thumbnails::ThumbnailLoaded, [this](const QString &name) { loaded.append(name); });
        QObject::connect(
            thumbs.get(), &Thumbnails::ErrorOccurred, [this](const QString &message) { errors.append(message); });
    }

    // Destroys the loader before any other fixture member goes.
    void TearDown() override { thumbs.reset(); }

    QString picture(const QString &name)
    {
        EXPECT_TRUE(vimbrel::test::writeJpeg(folder + name, vimbrel::test::jpegSpec(64, 48)));
        TImageFileInfo info;
        info.FileName = name;
        info.CatalogID = GetCatalogID(folder);
        info.FileDate = GetFileModifiedDate(folder + name);
        // Each picture gets a FILES row in its folder's catalogue, so the loader has a row to
        // store its thumbnail in.
        AddFileRecord(&info);
        return folder + name;
    }

    // A picture whose reading blocks until the test opens it for writing: the loader is then inside that name.
    QString fifo(const QString &name)
    {
        // A fifo gets no catalogue row, and after the writer closes, its read comes back empty.
        EXPECT_EQ(mkfifo(QFile::encodeName(folder + name).constData(), 0600), 0);
        return folder + name;
    }
    // Returns once the loader has opened the fifo; the descriptor is to be closed by the caller.
    static int meetLoaderIn(const QString &fifoPath)
    {
        // On a fifo, opening the write end blocks until a reader has it open, so returning means
        // the loader is inside this name.
        return ::open(QFile::encodeName(fifoPath).constData(), O_WRONLY);
    }

    void enqueue(const QStringList &names)
    {
        {
            std::lock_guard lock(queueLock);
            queue.append(names);
        }
        // Wake is called after the lock is released, so the woken loader can take the lock at
        // once.
        thumbs->Wake();
    }
    void enqueueFirst(const QString &name)
    {
        {
            std::lock_guard lock(queueLock);
            // Any earlier copy is removed, so the name appears only once, at the front.
            queue.removeAll(name);
            queue.prepend(name);
        }
        thumbs->Wake();
    }
    void clearQueue()
    {
        std::lock_guard lock(queueLock);
        queue.clear();
    }
    // Serves the loader's calls until it has reported a name (at or after report `from`).
    void waitFor(const QString &name, int from = 0)
    {
        QSignalSpy spy(thumbs.get(), &Thumbnails::ThumbnailLoaded);
        // The search starts at from, so an earlier report of the same name does not count.
        while (loaded.indexOf(name, from) < 0) {
            ASSERT_TRUE(spy.wait(kWaitMs)) << "waiting for " << name.toStdString();
        }
    }
    QStringList queued()
    {
        std::lock_guard lock(queueLock);
        return queue;
    }

    vimbrel::test::TempCatalogue catalogue;
    QString folder;
    QStringList queue;
    std::recursive_mutex queueLock;
    std::unique_ptr<Thumbnails> thumbs;
    QStringList loaded;
    QStringList errors;
};

} // namespace

TEST_F(ThreadLoading, LoadsInQueueOrderAndTakesANameOfTheFrontNext)
{
    const QString a = picture(QStringLiteral("a.jpg"));
    const QString b = fifo(QStringLiteral("b.jpg"));
    const QString c = picture(QStringLiteral("c.jpg"));
    const QString d = picture(QStringLiteral("d.jpg"));
    // The loader reports a, then blocks in b.
    enqueue({ a, b, c });
    waitFor(a);
    const int writer = meetLoaderIn(b);
    ASSERT_GE(writer, 0);
    // d goes to the front while b is still being read, so d is loaded next, before c.
    enqueueFirst(d);
    ::close(writer);
    waitFor(c);
    EXPECT_EQ(loaded, (QStringList { a, b, d, c }));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    // b is left out because its read came back empty.
    for (const QString &name : { a, c, d }) {
        ASSERT_TRUE(thumbs->Cash().HasFile(name));
        EXPECT_FALSE(thumbs->Cash().FindFile(name)->Bitmap.isNull());
    }

    // A cached name costs a move to the front and one report.
    enqueue({ a });
    // The first four reports are skipped, so only the new report of a counts.
    waitFor(a, 4);
    EXPECT_EQ(thumbs->Cash().FileNames().first(), a);
}

TEST_F(ThreadLoading, ClearingTheQueueWhileANameLoadsReportsOnlyThatName)
{
    const QString a = picture(QStringLiteral("a.jpg"));
    const QString b = fifo(QStringLiteral("b.jpg"));
    const QString c = picture(QStringLiteral("c.jpg"));
    const QString e = picture(QStringLiteral("e.jpg"));
    enqueue({ a, b, c });
    waitFor(a);
    const int writer = meetLoaderIn(b);
    ASSERT_GE(writer, 0);
    // c is dropped while b is still being read, so it is never loaded or cached.
    clearQueue();
    ::close(writer);
    // Whatever came after B would be reported before a name queued now.
    enqueue({ e });
    waitFor(e);
    EXPECT_EQ(loaded, (QStringList { a, b, e }));
    EXPECT_FALSE(thumbs->Cash().HasFile(c));
}

TEST_F(ThreadLoading, EveryNameStillQueuedAfterManyChangesIsLoaded)
{
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names.append(picture(QStringLiteral("p%1.jpg").arg(i)));
    }
    names.append(folder + QStringLiteral("missing1.jpg"));
    names.append(folder + QStringLiteral("missing2.jpg"));
    // A fixed seed makes the 400 random changes the same on every run.
    std::mt19937 random(20261216);
    const auto any = [&] { return names[int(random() % unsigned(names.size()))]; };
    for (int cycle = 0; cycle < 400; ++cycle) {
        // Roughly, 1 in 5 clears the queue, 1 in 5 puts a name at the front, 1 in 5 runs the event
        // loop, and 2 in 5 add one to four names.
        switch (random() % 5) {
        case 0:
            clearQueue();
            break;
        case 1:
            enqueueFirst(any());
            break;
        case 2:
            QCoreApplication::processEvents();
            break;
        default: {
            QStringList some;
            for (unsigned n = random() % 4 + 1; n > 0; --n) {
                some.append(any());
            }
            enqueue(some);
        }
        }
    }
    // Snapshot of the queue after the last change; every name in it must be reported after from,
    // missing files included.
    const QStringList still = queued();
    const int from = int(loaded.size());
    const QString sentinel = picture(QStringLiteral("last.jpg"));
    enqueue({ sentinel });
    waitFor(sentinel, from);
    const QStringList after = loaded.mid(from);
    for (const QString &name : still) {
        EXPECT_TRUE(after.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(queued().isEmpty());
    // The two missing files do not produce errors.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 6; ++i) {
        if (loaded.contains(names[i])) {
            EXPECT_TRUE(thumbs->Cash().HasFile(names[i]));
        }
    }
}

TEST_F(ThreadLoading, GoesOnAfterACorruptPictureAndACatalogueError)
{
    const QString bad = folder + QStringLiteral("bad.jpg");
    // bad.jpg does not decode: it is still reported and cached, with a null bitmap, and gives no
    // error.
    ASSERT_TRUE(vimbrel::test::writeFile(bad, QByteArray::fromHex("FFD8FFE0") + QByteArray("garbage")));
    const QString good1 = picture(QStringLiteral("good1.jpg"));
    const QString trapped = picture(QStringLiteral("trapped.jpg"));
    const QString good2 = picture(QStringLiteral("good2.jpg"));
    catalogue.exec(QStringLiteral("CREATE EXCEPTION E_THUMB 'thumbnails refused'"));
    // The trigger refuses only the update of trapped.jpg's row, so there is exactly one error and
    // the other thumbnails are still stored.
    catalogue.exec(QStringLiteral("CREATE TRIGGER FILES_NO_THUMB FOR FILES BEFORE UPDATE AS BEGIN "
                                  "IF (NEW.FILENAME = 'trapped.jpg') THEN EXCEPTION E_THUMB; END"));
    enqueue({ bad, good1, trapped, good2 });
    waitFor(good2);
    EXPECT_EQ(loaded, (QStringList { bad, good1, trapped, good2 }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("TCash.SetBitmapToCash(%1): ").arg(trapped)))
        << errors[0].toStdString();
    ASSERT_TRUE(thumbs->Cash().HasFile(bad));
    EXPECT_TRUE(thumbs->Cash().FindFile(bad)->Bitmap.isNull());
    // Written once the queue ran empty, the refused row aside.
    const std::int32_t catalogId = GetCatalogID(folder);
    EXPECT_TRUE(LoadStoredThumb(QStringLiteral("good1.jpg"), catalogId).IsThumb);
    EXPECT_TRUE(LoadStoredThumb(QStringLiteral("good2.jpg"), catalogId).IsThumb);
    EXPECT_FALSE(LoadStoredThumb(QStringLiteral("trapped.jpg"), catalogId).IsThumb);
    EXPECT_FALSE(thumbs->Cash().FindFile(good1)->Bitmap.isNull());
    EXPECT_FALSE(thumbs->Cash().FindFile(good2)->Bitmap.isNull());
}

TEST_F(ThreadLoading, StopFinishesTheNameAtHandAndTakesNoOther)
{
    const QString a = fifo(QStringLiteral("a.jpg"));
    const QString b = picture(QStringLiteral("b.jpg"));
    // a is the fifo, so the loader blocks in it while b waits in the queue.
    enqueue({ a, b });
    const int writer = meetLoaderIn(a);
    ASSERT_GE(writer, 0);
    // The loader may be in its report of A by now, which the stop serves, or not have reached it.
    thumbs->Stop();
    ::close(writer);
    EXPECT_TRUE(loaded.isEmpty() || loaded == QStringList { a }) << loaded.join(QLatin1Char(' ')).toStdString();
    // a is cached whether or not its report arrived, and b is never taken, so it stays queued.
    EXPECT_TRUE(thumbs->Cash().HasFile(a));
    EXPECT_FALSE(thumbs->Cash().HasFile(b));
    EXPECT_EQ(queued(), (QStringList { b }));
    // Names queued after the stop stay queued.
    enqueue({ b });
    EXPECT_EQ(queued(), (QStringList { b, b }));
}
