// The search over a real catalogue and real folders, in both of its modes.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/PeopleList.h"
#include "core/FileTypes.h"
#include "search/SearchEngine.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using vimbrel::test::jpegSpec;
using vimbrel::test::writeJpeg;

class SearchEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("search")) + QLatin1Char('/');
    }

    // A picture on disk (8 by 8 unless said), without a catalogue row.
    void addFile(const QString &folder, const QString &name, int width = 8, int height = 8)
    {
        QDir().mkpath(folder);
        ASSERT_TRUE(writeJpeg(folder + name, jpegSpec(width, height)));
    }
    // A picture on disk with its row.
    std::int32_t addPicture(const QString &folder, const QString &name, const QString &caption = {},
        std::int32_t album = 0, const QDateTime &date = QDateTime(QDate(2024, 5, 1), QTime(12, 0)))
    {
        addFile(folder, name);
        const std::int32_t id = catalogue.addFileRow(folder, name, album, date);
        if (!caption.isEmpty()) {
            catalogue.exec(QStringLiteral("UPDATE FILES SET CAPTION = '%1' WHERE ID = %2").arg(caption).arg(id));
        }
        return id;
    }

    TSearchRequest folderRequest(const QString &name, bool catalogueOnly) const
    {
        TSearchRequest request;
        request.NameText = name;
        request.Folders = { root };
        request.SearchInDatabase = catalogueOnly;
        return request;
    }

    // The results' file names, sorted, with every path checked against its record.
    static QStringList run(TSearchEngine &engine, const TSearchEngine::StopQuery &stop = {},
        const TSearchEngine::ProgressCall &progress = {})
    {
        engine.Run(stop, progress);
        QStringList names;
        for (const auto &entry : engine.SearchResults()) {
            EXPECT_EQ(entry.Path, entry.Info->FolderPath + entry.Info->FileName);
            EXPECT_NE(entry.Info->ID, 0) << "every result has its row";
            names.append(entry.Info->FileName);
        }
        names.sort();
        return names;
    }
    static QStringList run(const TSearchRequest &request)
    {
        TSearchEngine engine(request);
        return run(engine);
    }

    qint64 rowsNamed(const QString &name)
    {
        return catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE FILENAME = '%1'").arg(name));
    }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
};

class SearchByName : public SearchEngine, public ::testing::WithParamInterface<bool> {};

} // namespace

// The catalogue search and the disk search find the same files for the same name, letter case aside, with "?" one
// character and SQL's "%" and "_" taken literally. The disk search meets some files with rows and some without.
TEST_P(SearchByName, BothModesFindTheSameFiles)
{
    const bool catalogueOnly = GetParam();
    const QStringList files { "IMG_0001.JPG", "img_0101.jpg", "IMG_00010.JPG", "IMGX0001.JPG", "50%_off.jpg",
        "5000off.jpg", "a_b.png", "axb.png" };
    for (int i = 0; i < files.size(); ++i) {
        if (catalogueOnly || i % 2 == 0) {
            addPicture(root, files[i]);
        } else {
            addFile(root, files[i]);
        }
    }
    const struct {
        const char *name;
        QStringList found;
    } cases[] = {
        { "img*01", { "IMG_0001.JPG", "IMG_00010.JPG", "IMGX0001.JPG", "img_0101.jpg" } },
        { "IMG_000?.JPG", { "IMG_0001.JPG" } },
        { "50%", { "50%_off.jpg" } },
        { "a_b", { "a_b.png" } },
        { "", files },
    };
    for (const auto &c : cases) {
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(run(folderRequest(QString::fromUtf8(c.name), catalogueOnly)), expected) << c.name;
    }
    // The disk search catalogued what it found, once.
    for (const QString &file : files) {
        EXPECT_EQ(rowsNamed(file), 1) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SearchByName, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool> &mode) { return mode.param ? "Catalogue" : "Disk"; });

// "Also search in captions" finds a picture by its caption in both modes; without it the caption is not looked at.
TEST_F(SearchEngine, FindsCaptionsInBothModes)
{
    addPicture(root, "DSC_1.jpg", "Sunset at sea");
    addPicture(root, "DSC_2.jpg", "Breakfast");
    for (const bool catalogueOnly : { true, false }) {
        TSearchRequest request = folderRequest(QStringLiteral("SUNSET"), catalogueOnly);
        request.SearchInCaption = true;
        EXPECT_EQ(run(request), QStringList { "DSC_1.jpg" }) << catalogueOnly;
        request.SearchInCaption = false;
        EXPECT_EQ(run(request), QStringList {}) << catalogueOnly;
    }
}

// A picture tagged with two of the chosen people is listed once; with no folder or album the whole catalogue is
// searched.
TEST_F(SearchEngine, PeopleAOrBListedOnce)
{
    const int ann = AddPerson(QStringLiteral("Ann Lee"));
    const int bob = AddPerson(QStringLiteral("Bob Ray"));
    const int cid = AddPerson(QStringLiteral("Cid Moe"));
    const auto tag = [this](std::int32_t file, int person) {
        catalogue.exec(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE(FILE_ID, PEOPLE_ID) VALUES(%1, %2)")
                           .arg(file)
                           .arg(PeopleList.ID(person)));
    };
    const std::int32_t both = addPicture(root + "a/", "both.jpg");
    tag(both, ann);
    tag(both, bob);
    tag(addPicture(root + "b/", "bob.jpg"), bob);
    tag(addPicture(root, "cid.jpg"), cid);
    addPicture(root, "nobody.jpg");

    TSearchRequest request;
    request.PeopleIDs = { PeopleList.ID(ann), PeopleList.ID(bob) };
    std::vector<TSearchProgress> steps;
    TSearchEngine engine(request);
    EXPECT_EQ(run(engine, {}, [&](const TSearchProgress &p) { steps.push_back(p); }),
        (QStringList { "bob.jpg", "both.jpg" }));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().Where, TSearchProgress::AllDatabase);
    // The tags come with the records.
    const int index = engine.SearchResults().IndexOf(root + "a/both.jpg");
    ASSERT_GE(index, 0);
    EXPECT_EQ(engine.SearchResults().Objects(index)->People.size(), 2U);

    // People with a folder: the folder's tagged pictures, even when the disk search was asked for.
    request.Folders = { root };
    request.SearchInDatabase = false;
    EXPECT_EQ(run(request), (QStringList { "bob.jpg", "both.jpg" }));
}

// In a catalogue search a picture deleted from disk is not listed, and its row stays for the folder reader to
// judge.
TEST_F(SearchEngine, CatalogueSearchSkipsDeletedFilesAndKeepsTheirRows)
{
    addPicture(root, "kept.jpg");
    addPicture(root, "gone.jpg");
    ASSERT_TRUE(QFile::remove(root + "gone.jpg"));
    EXPECT_EQ(run(folderRequest(QString(), true)), QStringList { "kept.jpg" });
    EXPECT_EQ(rowsNamed("gone.jpg"), 1);
}

// Listing an album and one of its sub-albums searches each album once and lists each picture once.
TEST_F(SearchEngine, SubAlbumsSearchedOnce)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    const std::int32_t peaks = AddAlbum(QStringLiteral("Peaks"), alps);
    AddAlbum(QStringLiteral("Empty"), trips);
    addPicture(root, "t.jpg", {}, trips);
    addPicture(root, "a.jpg", {}, alps);
    addPicture(root, "p.jpg", {}, peaks);
    addPicture(root, "none.jpg");

    TSearchRequest request;
    request.SearchAlbumIDs = { trips, alps };
    QStringList places;
    TSearchEngine engine(request);
    EXPECT_EQ(run(engine, {}, [&](const TSearchProgress &p) { places.append(p.Place); }),
        (QStringList { "a.jpg", "p.jpg", "t.jpg" }));
    EXPECT_EQ(places, (QStringList { "Trips", "Empty", "Alps", "Peaks" }));

    request.SearchSubAlbums = false;
    EXPECT_EQ(run(request), (QStringList { "a.jpg", "t.jpg" }));
}

// Cancelling at the start of a subfolder ends the disk search there: what was found stays, and nothing of the
// folders not searched reaches the catalogue.
TEST_F(SearchEngine, CancelDuringDiskSearch)
{
    addFile(root, "r.jpg");
    for (const QString sub : { "s1", "s2", "s3" }) {
        addFile(root + sub + "/", sub + ".jpg");
    }
    bool cancel = false;
    TSearchEngine engine(folderRequest(QString(), false));
    const QStringList found = run(
        engine, [&] { return cancel; },
        [&](const TSearchProgress &p) {
            if (p.Place == root + "s2/") {
                cancel = true;
            }
        });
    EXPECT_EQ(found, (QStringList { "r.jpg", "s1.jpg" }));
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM FILES"), 2);
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM CATALOGS WHERE NAME = 's3'"), 0);
}

// A disk search reuses a row the catalogue already holds for a file, with its values, whatever the row's type
// text; a second search adds nothing.
TEST_F(SearchEngine, DiskSearchReusesExistingRows)
{
    const std::int32_t id = addPicture(root, "Holiday.JPG", "kept caption");
    catalogue.exec(QStringLiteral("UPDATE FILES SET TYPENAME = 'jpg', RATING = 4 WHERE ID = %1").arg(id));
    addFile(root, "new.jpg");
    for (int pass = 0; pass < 2; ++pass) {
        TSearchEngine engine(folderRequest(QString(), false));
        EXPECT_EQ(run(engine), (QStringList { "Holiday.JPG", "new.jpg" }));
        const TImageFileInfo *record
            = engine.SearchResults().Objects(engine.SearchResults().IndexOf(root + "Holiday.JPG"));
        EXPECT_EQ(record->ID, id);
        EXPECT_EQ(record->Caption, "kept caption");
        EXPECT_EQ(record->Rating, 4);
    }
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM FILES"), 2);
}

// A disk search of a folder the catalogue does not know adds its folder rows, and a row for each picture it finds
// with the EXIF orientation applied when asked.
TEST_F(SearchEngine, DiskSearchCataloguesNewFolders)
{
    const QString deep = root + "new/deeper/";
    QDir().mkpath(deep);
    ASSERT_TRUE(writeJpeg(deep + "turned.jpg", jpegSpec(16, 8, 6)));
    TSearchRequest request = folderRequest(QString(), false);
    request.AutoRotate = true;
    EXPECT_EQ(run(request), QStringList { "turned.jpg" });
    const qint64 folderId = catalogue.scalar("SELECT CATALOGID FROM FILES WHERE FILENAME = 'turned.jpg'");
    EXPECT_EQ(GetCatalogPath(static_cast<std::int32_t>(folderId)), deep);
    EXPECT_EQ(catalogue.scalar("SELECT ANGLE FROM FILES WHERE FILENAME = 'turned.jpg'"), 90);
}

// Links to folders are not followed: a link back to the searched folder would never end, and a link elsewhere
// would list pictures twice. Hidden folders hold programs' data and are left out.
TEST_F(SearchEngine, LinksToFoldersAndHiddenFoldersAreLeftOut)
{
    addFile(root + "real/", "pic.jpg");
    addPicture(root + ".cache/", "thumb.jpg");
    ASSERT_TRUE(QFile::link(root, root + "real/loop"));
    ASSERT_TRUE(QFile::link(root + "real", root + "twin"));
    for (const bool catalogueOnly : { false, true }) {
        EXPECT_EQ(run(folderRequest(QString(), catalogueOnly)), QStringList { "pic.jpg" }) << catalogueOnly;
    }
}

// The property conditions: unknown sizes are read from the files and written to their rows; dates, sizes and
// ratings come from the rows.
TEST_F(SearchEngine, PropertyConditions)
{
    const QDateTime may(QDate(2024, 5, 1), QTime(12, 0));
    addFile(root, "wide.jpg", 120, 80);
    catalogue.addFileRow(root, "wide.jpg", 0, may);
    addFile(root, "small.jpg", 50, 50);
    catalogue.addFileRow(root, "small.jpg", 0, may.addYears(-1));
    catalogue.exec("UPDATE FILES SET RATING = 3 WHERE FILENAME = 'small.jpg'");

    TSearchRequest request = folderRequest(QString(), true);
    TComparObj &comparator = request.Criteria.SearchComparator;
    comparator.SetDimensionsActive(true);
    comparator.SetWidthCondition(TComparObj::CodeMoreOrEqual, 100);
    TSearchEngine engine(request);
    EXPECT_EQ(run(engine), QStringList { "wide.jpg" });
    EXPECT_EQ(engine.SearchResults().Objects(0)->Modified, 0) << "written already";
    EXPECT_EQ(catalogue.scalar("SELECT WIDTH FROM FILES WHERE FILENAME = 'wide.jpg'"), 120);

    TSearchRequest dated = folderRequest(QString(), true);
    dated.Criteria.SearchComparator.SetDateCondition(TComparObj::CodeFromUntil,
        vimbrel::db::toDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
        vimbrel::db::toDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
    EXPECT_EQ(run(dated), QStringList { "wide.jpg" });
    // A row without a date counts as the earliest day.
    addPicture(root, "undated.jpg");
    catalogue.exec("UPDATE FILES SET FILEDATE = NULL WHERE FILENAME = 'undated.jpg'");
    dated.Criteria.SearchComparator.SetDateCondition(
        TComparObj::CodeLess, vimbrel::db::toDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
    EXPECT_EQ(run(dated), (QStringList { "small.jpg", "undated.jpg" }));
    dated.Criteria.SearchComparator.SetDateCondition(TComparObj::CodeAny, 0);
    dated.Criteria.SearchComparator.SetRatingCondition(TComparObj::CodeEqual, 3);
    EXPECT_EQ(run(dated), QStringList { "small.jpg" });
    dated.Criteria.Extensions = { "PNG" };
    EXPECT_EQ(run(dated), QStringList {});
}
