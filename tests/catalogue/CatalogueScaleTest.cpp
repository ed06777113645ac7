#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/IndexStatistics.h"
#include "catalogue/PeopleList.h"
#include "platform/db/DatabaseLock.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <vector>

using vimbrel::test::TempCatalogue;

namespace {

TImageFileInfo fileIn(std::int32_t folder, const QString &name)
{
    TImageFileInfo info;
    info.FileName = name;
    info.TypeName = QStringLiteral("JPG");
    info.CatalogID = folder;
    return info;
}

// Rows the test writes itself, in the order given, so that the tags' ids say which comes first.
void insertTag(std::int32_t fileId, std::int32_t personId, int top)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(
        QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE (FILE_ID, PEOPLE_ID, TOP_VAL, LEFT_VAL, BOTTOM_VAL, RIGHT_VAL) "
                       "VALUES (:FileID, :PeopleID, :Top, 0, 0, 0)"));
    q.setInteger(QStringLiteral("FileID"), fileId);
    q.setInteger(QStringLiteral("PeopleID"), personId);
    q.setInteger(QStringLiteral("Top"), top);
    q.execSql();
    q.close();
}

double selectivity(TempCatalogue &catalogue, const char *index)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = catalogue.open().zMyQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = :Name"));
    q.setString(QStringLiteral("Name"), QString::fromLatin1(index));
    q.open();
    const double value = q.eof() ? -1 : q.field(0).asDouble();
    q.close();
    return value;
}

// A folder's first visit: its new files stored in one unit of work, as the folder reader does.
void storeNewFiles(std::int32_t folder, int from, int count)
{
    std::vector<std::unique_ptr<TImageFileInfo>> records;
    std::vector<TImageFileInfo *> added;
    for (int i = from; i < from + count; ++i) {
        records.push_back(std::make_unique<TImageFileInfo>(fileIn(folder, QStringLiteral("IMG_%1.JPG").arg(i))));
        added.push_back(records.back().get());
    }
    StoreFolderChanges(added, {});
}

} // namespace

// The folder's tags come in one read; each record gets exactly what its own load gives it, in id order, and the
// tags of other folders' files are left out.
TEST(FolderTags, FolderReadGivesEachFileTheTagsOfItsOwnLoad)
{
    TempCatalogue catalogue;
    catalogue.open();
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int bob = AddPerson(QStringLiteral("Bob"));
    const std::int32_t folder = GetCatalogID(QStringLiteral("/photos/a/"));
    const std::int32_t other = GetCatalogID(QStringLiteral("/photos/b/"));
    std::vector<TImageFileInfo> files
        = { fileIn(folder, QStringLiteral("1.JPG")), fileIn(folder, QStringLiteral("2.JPG")),
              fileIn(folder, QStringLiteral("3.JPG")), fileIn(other, QStringLiteral("1.JPG")) };
    for (TImageFileInfo &file : files) {
        file.ID = AddFileRecord(&file);
    }
    // Tags of several files interleaved, Bob before Ann on the first file, a person missing from the list on the
    // second, none on the third, one on the other folder's file (whose id lies between them).
    insertTag(files[0].ID, PeopleList.ID(bob), 1);
    insertTag(files[1].ID, 999, 2);
    insertTag(files[3].ID, PeopleList.ID(ann), 3);
    insertTag(files[0].ID, PeopleList.ID(ann), 4);

    TImageFileList list;
    LoadFolderFileRecords(folder, QStringLiteral("/photos/a/"), list);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < list.Count(); ++i) {
        TImageFileInfo single = fileIn(folder, list.Objects(i)->FileName);
        ASSERT_TRUE(LoadFileRecord(&single));
        SCOPED_TRACE(single.FileName.toStdString());
        EXPECT_EQ(list.Objects(i)->People, single.People);
        EXPECT_EQ(list.Objects(i)->UnlistedPeople, single.UnlistedPeople);
    }
    const int first = list.IndexOf(QStringLiteral("/photos/a/1.JPG"));
    const std::vector<TPeopleOnImage> expected = { { bob, 1, 0, 0, 0 }, { ann, 4, 0, 0, 0 } };
    EXPECT_EQ(list.Objects(first)->People, expected);
    EXPECT_EQ(list.Objects(list.IndexOf(QStringLiteral("/photos/a/2.JPG")))->UnlistedPeople.size(), 1u);
}

// Every statement of a folder visit, a record load and the two saves finds its rows through an index, even with the
// statistics of a new catalogue; the tag statements go through the tags' file index.
TEST(QueryPlans, NoStatementReadsAWholeTable)
{
    TempCatalogue catalogue;
    TdmDark &module = catalogue.open();
    const int ann = AddPerson(QStringLiteral("Ann"));
    const std::int32_t folder = GetCatalogID(QStringLiteral("/photos/a/"));
    TImageFileInfo file = fileIn(folder, QStringLiteral("1.JPG"));
    file.ID = AddFileRecord(&file);
    file.People = { { ann, 1, 2, 3, 4 } };
    SavePeopleOnImage(&file);

    std::vector<std::pair<QString, QString>> plans;
    module.zCon.setPlanObserver(
        [&plans](const QString &statement, const QString &plan) { plans.emplace_back(statement, plan); });
    TImageFileList list;
    LoadFolderFileRecords(folder, QStringLiteral("/photos/a/"), list);
    ASSERT_EQ(list.Count(), 1);
    TImageFileInfo loaded = fileIn(folder, file.FileName);
    ASSERT_TRUE(LoadFileRecord(&loaded));
    loaded.SetRating(3);
    SaveFileRecord(&loaded);
    SavePeopleOnImage(&loaded);
    GetCatalogID(QStringLiteral("/photos/a/"));
    GetCatalogPath(folder);
    module.zCon.setPlanObserver({});

    const QRegularExpression wholeTable(QStringLiteral("(?<![\\w$])(?!RDB\\$)[A-Z_$]+ NATURAL"));
    int tagStatements = 0;
    for (const auto &[statement, plan] : plans) {
        SCOPED_TRACE((statement + QStringLiteral("\n") + plan).toStdString());
        EXPECT_FALSE(wholeTable.match(plan).hasMatch());
        if (statement.contains(QStringLiteral("PEOPLE_ON_IMAGE")) && !statement.startsWith(QStringLiteral("INSERT"))) {
            ++tagStatements;
            EXPECT_TRUE(plan.contains(QStringLiteral("IDX_PEOPLE_ON_IMAGE_FILE")));
            // The folder's tags are reached from its files, never the other way round.
            if (statement.contains(QStringLiteral("FILES"))) {
                EXPECT_TRUE(plan.contains(QStringLiteral("JOIN (F INDEX (IDX_FILES_FOLDER_NAME), P INDEX")));
            }
        }
    }
    EXPECT_EQ(tagStatements, 3); // the folder's tags, one file's tags, and the delete of a save
}

// Statistics follow the catalogue's growth: brought up to date when a folder's first visit doubles it, or at start
// when it has doubled since, and left alone when it has grown less.
TEST(IndexStatistics, RecomputedWhenTheCatalogueHasDoubled)
{
    TempCatalogue catalogue;
    catalogue.open();
    const std::int32_t folder = GetCatalogID(QStringLiteral("/photos/a/"));
    const auto rowsSeen = [&catalogue] {
        const double s = selectivity(catalogue, "PK_FILES");
        return s > 0 ? static_cast<long long>(1 / s + 0.5) : 0;
    };
    storeNewFiles(folder, 0, kIndexStatisticsMinRows / 2);
    EXPECT_EQ(rowsSeen(), 0) << "too small to matter";

    storeNewFiles(folder, 1000000, kIndexStatisticsMinRows);
    const long long afterFirstVisit = kIndexStatisticsMinRows * 3 / 2;
    EXPECT_EQ(rowsSeen(), afterFirstVisit);
    EXPECT_GT(selectivity(catalogue, "IDX_FILES_FOLDER_NAME"), 0);

    storeNewFiles(folder, 2000000, 100);
    EXPECT_EQ(rowsSeen(), afterFirstVisit) << "grown by less than double";

    // Rows written by another program, then a start.
    catalogue.exec(QStringLiteral(
        "INSERT INTO FILES (FILENAME, CATALOGID) WITH RECURSIVE R (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
        "SELECT N + 1 FROM R WHERE N < 999), S (M) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT M + 1 FROM S "
        "WHERE M < 2) SELECT 'X' || R.N || '_' || S.M, 1 FROM R CROSS JOIN S"));
    EXPECT_EQ(rowsSeen(), afterFirstVisit);
    catalogue.close();
    catalogue.open();
    EXPECT_EQ(rowsSeen(), afterFirstVisit + 100 + 3000);
}
