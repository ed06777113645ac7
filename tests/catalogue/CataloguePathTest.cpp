/*
 * Checks the catalogue's folder and album functions against a temporary catalogue that each test
 * opens anew. A folder path is stored as a chain of CATALOGS rows, from a root row with an empty
 * name and parent 0 down to the last name; GetCatalogID finds or makes the chain and
 * GetCatalogPath walks it back. Albums are rows of CATEGORIES, and a file row points to its folder
 * and its album through CATALOGID and CATEGORYID. Two tests call these functions from two threads
 * at once and count the rows to show that none were lost or duplicated.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using vimbrel::test::TempCatalogue;

namespace {

// Opens a fresh catalogue before each test; scalar and exec run SQL on it directly, to check or
// alter the tables behind the functions under test.
class CataloguePathTest : public ::testing::Test {
protected:
    void SetUp() override { m_catalogue.open(); }

    qint64 scalar(const QString &sql) { return m_catalogue.scalar(sql); }
    void exec(const QString &sql) { m_catalogue.exec(sql); }

    // Adds a file row in the given folder and album and returns its id; album 0 means none, as the
    // deletion test reads it.
    std::int32_t addFile(const QString &name, std::int32_t folder, std::int32_t album)
    {
        TImageFileInfo info;
        info.FileName = name;
        info.CatalogID = folder;
        info.CategoryID = album;
        return AddFileRecord(&info);
    }

    TempCatalogue m_catalogue;
};

} // namespace

TEST_F(CataloguePathTest, FolderRowsAreMadeOnceFromTheRootDown)
{
    const std::int32_t id = GetCatalogID(QStringLiteral("/home/ann/Photos/"));
    // The root plus Photos and its two parent names make 4 rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS")), 4);
    // There is exactly one root, with an empty name and parent 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS WHERE NAME = '' AND PARENTID = 0")), 1);
    EXPECT_EQ(GetCatalogID(QStringLiteral("/home/ann/Photos/")), id);
    // Without the trailing slash the same folder is found and no row is added.
    EXPECT_EQ(GetCatalogID(QStringLiteral("/home/ann/Photos")), id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS")), 4);

    // A sibling shares the parents; another letter case is another folder.
    const std::int32_t sibling = GetCatalogID(QStringLiteral("/home/ann/photos/"));
    EXPECT_NE(sibling, id);
    // Only the last name differs, so just one row more, 5 in all.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS")), 5);

    EXPECT_EQ(GetCatalogPath(id), QStringLiteral("/home/ann/Photos/"));
    EXPECT_EQ(GetCatalogPath(id), QStringLiteral("/home/ann/Photos/"));
    EXPECT_EQ(GetCatalogPath(sibling), QStringLiteral("/home/ann/photos/"));
    // The root alone comes back as /.
    EXPECT_EQ(GetCatalogPath(GetCatalogID(QStringLiteral("/"))), QStringLiteral("/"));
    // An unknown id gives an empty path.
    EXPECT_EQ(GetCatalogPath(9999), QString());
}

// Two rows that are each other's parent never reach the root; GetCatalogPath must give an empty
// path instead of walking the loop forever.
TEST_F(CataloguePathTest, LoopingParentChainGivesNoPath)
{
    exec(QStringLiteral("INSERT INTO CATALOGS (ID, NAME, PARENTID) VALUES (500, 'a', 501)"));
    exec(QStringLiteral("UPDATE CATALOGS SET ID = 500 WHERE ID = 500")); // the trigger replaced the id: set it back
    const qint64 first = scalar(QStringLiteral("SELECT MIN(ID) FROM CATALOGS"));
    exec(QStringLiteral("INSERT INTO CATALOGS (NAME, PARENTID) VALUES ('b', %1)").arg(first));
    const qint64 second = scalar(QStringLiteral("SELECT MAX(ID) FROM CATALOGS"));
    // Closes the loop: the lowest-id row now points to the second row, which already points back
    // to it.
    exec(QStringLiteral("UPDATE CATALOGS SET PARENTID = %1 WHERE ID = %2").arg(second).arg(first));
    EXPECT_EQ(GetCatalogPath(static_cast<std::int32_t>(second)), QString());
}

TEST_F(CataloguePathTest, TwoThreadsMakingTheSamePathMakeOneChain)
{
    constexpr int kRounds = 1000;
    std::mutex mutex;
    std::condition_variable ready;
    int waiting = 0;
    // Each slot is written by one thread only and read after both have joined.
    std::int32_t ids[2] = { 0, 0 };
    bool agreed[2] = { true, true };
    // Each thread waits until both have arrived, so their 1000 calls overlap instead of one thread
    // finishing first.
    const auto work = [&](int slot) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++waiting;
            ready.notify_all();
            ready.wait(lock, [&] { return waiting == 2; });
        }
        for (int i = 0; i < kRounds; ++i) {
            const std::int32_t id = GetCatalogID(QStringLiteral("/srv/shared/new/"));
            // The first id a thread gets is kept, and agreed turns false if any later call gives
            // another one.
            if (ids[slot] == 0) {
                ids[slot] = id;
            }
            agreed[slot] = agreed[slot] && id == ids[slot];
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_TRUE(agreed[0]);
    EXPECT_TRUE(agreed[1]);
    EXPECT_EQ(ids[0], ids[1]);
    // Root, srv, shared and new make four rows, so the threads did not build a second chain.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS")), 4);
    EXPECT_EQ(GetCatalogPath(ids[0]), QStringLiteral("/srv/shared/new/"));
}

TEST_F(CataloguePathTest, RecordsAndPathsFromTwoThreadsAtOnce)
{
    constexpr int kFiles = 300;
    const std::int32_t folder = GetCatalogID(QStringLiteral("/data/"));
    std::thread writer([&] {
        for (int i = 0; i < kFiles; ++i) {
            addFile(QStringLiteral("%1.jpg").arg(i), folder, 0);
        }
    });
    int found = 0;
    for (int i = 0; i < kFiles; ++i) {
        GetCatalogID(QStringLiteral("/data/sub%1/").arg(i % 10));
        TImageFileInfo probe;
        probe.FileName = QStringLiteral("%1.jpg").arg(i);
        probe.CatalogID = folder;
        found += LoadFileRecord(&probe) ? 1 : 0;
    }
    writer.join();
    // A load can run before the writer has added its file, so only an upper bound holds for found.
    EXPECT_LE(found, kFiles);
    // All 300 inserts survive the parallel work.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), kFiles);
    // The root and /data, plus ten subfolders from i % 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS")), 2 + 10);
}

TEST_F(CataloguePathTest, AlbumsNamesAndPaths)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t rome = AddAlbum(QStringLiteral("Rome"), trips);
    const std::int32_t rome2 = AddAlbum(QStringLiteral("Rome"), trips);
    EXPECT_NE(rome, rome2); // same name, same parent: each insert has its own id
    EXPECT_EQ(GetAlbumName(rome), QStringLiteral("Rome"));
    EXPECT_EQ(GetAlbumName(4242), QString());
    // Album paths use backslashes and end with one.
    EXPECT_EQ(GetAlbumPath(trips), QStringLiteral("Trips\\"));
    EXPECT_EQ(GetAlbumPath(rome), QStringLiteral("Trips\\Rome\\"));
    // An unknown id gives just the separator.
    EXPECT_EQ(GetAlbumPath(4242), QStringLiteral("\\"));
    RenameAlbum(rome, QStringLiteral("Roma"));
    EXPECT_EQ(GetAlbumPath(rome), QStringLiteral("Trips\\Roma\\"));
    // The rename leaves the album's CHILDINDEX at 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHILDINDEX FROM CATEGORIES WHERE ID = %1").arg(rome)), 0);

    const std::int32_t folder = GetCatalogID(QStringLiteral("/p/"));
    const std::int32_t file = addFile(QStringLiteral("a.jpg"), folder, 0);
    SetFileAlbum(QStringLiteral("A.jpg"), folder, rome); // another name: nothing changes
    EXPECT_EQ(scalar(QStringLiteral("SELECT CATEGORYID FROM FILES WHERE ID = %1").arg(file)), 0);
    SetFileAlbum(QStringLiteral("a.jpg"), folder, rome);
    // The exact name matches, so only now does the file move to the album.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CATEGORYID FROM FILES WHERE ID = %1").arg(file)), rome);
}

TEST_F(CataloguePathTest, DeletingAnAlbumFreesItsFilesOnly)
{
    const std::int32_t parent = AddAlbum(QStringLiteral("Parent"), 0);
    const std::int32_t child = AddAlbum(QStringLiteral("Child"), parent);
    const std::int32_t other = AddAlbum(QStringLiteral("Other"), 0);
    for (int i = 0; i < 3; ++i) {
        // Folder id 1 is used without making a folder row; only the album column matters here.
        addFile(QStringLiteral("p%1.jpg").arg(i), 1, parent);
    }
    addFile(QStringLiteral("c.jpg"), 1, child);
    addFile(QStringLiteral("o.jpg"), 1, other);
    DeleteAlbum(parent);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATEGORIES WHERE ID = %1").arg(parent)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CATEGORYID = 0")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CATEGORYID = %1").arg(child)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CATEGORYID = %1").arg(other)), 1);
    // The parent is gone but the child stays, and its path begins with the separator where the
    // parent's name was.
    EXPECT_EQ(GetAlbumPath(child), QStringLiteral("\\Child\\")); // the orphan keeps its row
    // DeleteAlbum must not leave a transaction open on the module's connection.
    EXPECT_FALSE(dmDark->zCon.inTransaction());
}
