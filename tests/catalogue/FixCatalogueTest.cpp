/*
 * Tests the repair that finds catalogue folders no longer on disk and deletes them together with
 * their files and tags. GetCatalogID registers folders under a fresh temp root. FindMissingFolders
 * asks a state function about folder paths and returns the ids it judges missing, and
 * DeleteCatalogFolders removes those ids. FolderStateOnDisk uses a TMountPlaces of fstab entries
 * and automount parents to tell a folder that is gone from one whose disk is just not mounted.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/FixCatalogue.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

using vimbrel::test::TempCatalogue;

namespace {

class FixCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_catalogue.open();
        m_root = vimbrel::test::makeTempFolder(QStringLiteral("fix"));
    }

    // Registers the absolute path, ending in a slash, in CATALOGS whether or not it exists on
    // disk, and returns its id.
    std::int32_t folder(const QString &relative) { return GetCatalogID(m_root + u'/' + relative + u'/'); }

    // Each file gets one tag, so the test can check that deletion also reaches PEOPLE_ON_IMAGE.
    std::int32_t addTaggedFile(std::int32_t folderId, const QString &name)
    {
        TImageFileInfo info;
        info.FileName = name;
        info.CatalogID = folderId;
        const std::int32_t id = AddFileRecord(&info);
        m_catalogue.exec(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE (FILE_ID, PEOPLE_ID) VALUES (%1, 1)").arg(id));
        return id;
    }

    qint64 scalar(const QString &sql) { return m_catalogue.scalar(sql); }

    TempCatalogue m_catalogue;
    QString m_root;
};

} // namespace

TEST_F(FixCatalogueTest, RemovesAGoneFolderWithItsSubfoldersFilesAndTagsAndKeepsTheRest)
{
    QDir(m_root).mkpath(QStringLiteral("present/kept"));
    QDir(m_root).mkpath(QStringLiteral("media/ann"));
    TMountPlaces places;
    // Folders directly inside media, such as media/ann, become places where disks are mounted, so
    // a missing DISK below one is unreachable, not missing.
    places.automountParents = { m_root + QStringLiteral("/media/*") };
    const auto stateOf = [&places](const QString &path) { return FolderStateOnDisk(path, places); };
    const std::int32_t present = folder(QStringLiteral("present"));
    const std::int32_t kept = folder(QStringLiteral("present/kept"));
    const std::int32_t gone = folder(QStringLiteral("present/gone"));
    const std::int32_t below = folder(QStringLiteral("present/gone/2019"));
    // Under a mount root that does not exist: the disk is not there, so nothing is known of its folders.
    const std::int32_t absentRoot = folder(QStringLiteral("media/ann/DISK/photos"));
    const std::int32_t presentFile = addTaggedFile(present, QStringLiteral("a.jpg"));
    addTaggedFile(gone, QStringLiteral("b.jpg"));
    addTaggedFile(below, QStringLiteral("c.jpg"));
    addTaggedFile(absentRoot, QStringLiteral("d.jpg"));

    // Only gone and below are missing. The folder under the absent disk and the folders that exist
    // are kept, and sorting removes the dependence on the search order.
    std::vector<std::int32_t> found = FindMissingFolders(stateOf);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::int32_t> { gone, below }));

    // The call returns the count of folders deleted. Files b.jpg and c.jpg and their tags go with
    // them, leaving a.jpg and d.jpg.
    EXPECT_EQ(DeleteCatalogFolders(found), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CATALOGS WHERE ID IN (%1, %2)").arg(gone).arg(below)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE WHERE FILE_ID = %1").arg(presentFile)), 1);
    EXPECT_EQ(GetCatalogPathWide(kept), m_root + QStringLiteral("/present/kept/"));
    EXPECT_EQ(GetCatalogPathWide(gone), QString());
    EXPECT_TRUE(FindMissingFolders(stateOf).empty());
}

TEST_F(FixCatalogueTest, FolderUnderAListedMountPointThatIsNotMountedIsUnreachable)
{
    QDir(m_root).mkpath(QStringLiteral("nas"));
    const QString fstab = m_root + QStringLiteral("/fstab");
    QFile table(fstab);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // A listed mount point at nas, which exists as an empty folder with nothing mounted on it.
    table.write(("# comment\nserver:/share " + m_root.toUtf8() + "/nas nfs defaults 0 0\n"));
    table.close();
    TMountPlaces places;
    places.fstabFile = fstab;
    // Cleared so that only the fstab entry marks a mount place.
    places.automountParents.clear();
    // Below an unmounted mount point is unreachable, a nonexistent path outside any mount place is
    // missing, and the mount point itself is present. A relative path cannot be judged, so it
    // counts as unreachable.
    EXPECT_EQ(FolderStateOnDisk(m_root + QStringLiteral("/nas/photos/"), places), TFolderState::Unreachable);
    EXPECT_EQ(FolderStateOnDisk(m_root + QStringLiteral("/other/"), places), TFolderState::Missing);
    EXPECT_EQ(FolderStateOnDisk(m_root + QStringLiteral("/nas/"), places), TFolderState::Present);
    EXPECT_EQ(FolderStateOnDisk(QStringLiteral("relative/path/"), places), TFolderState::Unreachable);
}

TEST_F(FixCatalogueTest, CyclicRowsEndAndStay)
{
    // Two rows that are each other's parent, and a child of them.
    const std::int32_t a = folder(QStringLiteral("a"));
    const std::int32_t b = folder(QStringLiteral("a/b"));
    const std::int32_t c = folder(QStringLiteral("a/b/c"));
    // a's parent becomes b while b's parent is a, so walking up from a, b or c never reaches a
    // root.
    m_catalogue.exec(QStringLiteral("UPDATE CATALOGS SET PARENTID = %1 WHERE ID = %2").arg(b).arg(a));
    // Without clearing the cache, the paths built before the update would still be returned.
    CatalogPathCache.Clear();
    // Rows in the cycle and their children resolve to an empty path instead of looping.
    EXPECT_EQ(GetCatalogPathWide(a), QString());
    EXPECT_EQ(GetCatalogPathWide(c), QString());
    QStringList asked;
    // Although every path is reported missing, the cycle's rows are neither asked about nor
    // returned.
    const auto found = FindMissingFolders([&asked](const QString &path) {
        asked.append(path);
        return TFolderState::Missing;
    });
    // Only the rows of whole paths are looked at: the root and the folders up to the test's own.
    for (const QString &path : asked) {
        EXPECT_FALSE(path.startsWith(m_root + QStringLiteral("/a"))) << path.toStdString();
    }
    for (const std::int32_t id : { a, b, c }) {
        EXPECT_EQ(std::count(found.begin(), found.end(), id), 0);
    }
}
