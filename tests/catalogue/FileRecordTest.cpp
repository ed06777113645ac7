/*
 * Tests how file rows, people and face tags are written to the catalogue and read back. Each test
 * works on a freshly opened TempCatalogue. AddFileRecord returns a new row's id, LoadFileRecord
 * finds a row by file name and folder id and fills the record, and SaveFileRecord writes changes.
 * AddPerson adds to both the in-memory PeopleList and the PEOPLE table, and SavePeopleOnImage
 * replaces one file's tags, which LoadFileRecord loads with the row. The fixture's scalar and exec
 * run plain SQL to check what actually reached the tables.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/PeopleList.h"
#include "platform/db/Error.h"
#include "support/TempCatalogue.h"

#include <gtest/gtest.h>

using vimbrel::test::TempCatalogue;

namespace {

class FileRecordTest : public ::testing::Test {
protected:
    // Opening in SetUp sets dmDark, which the catalogue functions and the direct zMyQuery uses
    // depend on.
    void SetUp() override { m_catalogue.open(); }

    qint64 scalar(const QString &sql) { return m_catalogue.scalar(sql); }
    void exec(const QString &sql) { m_catalogue.exec(sql); }

    // Values chosen to test the column mapping: a non-ASCII name with an upper-case extension, a
    // quote and a comma in the caption, an orientation with a flip, and a size above 32 bits.
    static TImageFileInfo sample()
    {
        TImageFileInfo info;
        info.FileName = QStringLiteral("Été 2019.JPG");
        info.Caption = QStringLiteral("Lake, \"evening\"");
        info.TypeName = QStringLiteral("JPG");
        info.CatalogID = 7;
        info.CategoryID = 3;
        info.SetRating(4);
        info.Angle = 270;
        info.VFliped = 1;
        info.Width = 6000;
        info.Height = 4000;
        // A day number plus the time as a fraction of a day: 10:11:12 is 36672 seconds, and 36672
        // / 86400 is about 0.4244.
        info.FileDate = 43640.0 + (10 * 3600 + 11 * 60 + 12) / 86400.0;
        info.FileSize = 5'368'709'121LL; // above 32 bits
        return info;
    }

    TempCatalogue m_catalogue;
};

// Compares every column the row stores, including the mask derived from Rating and both index
// fields, but not the tags. FileDate is compared to within four units in the last place.
void expectSameRow(const TImageFileInfo &a, const TImageFileInfo &b)
{
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.Caption, b.Caption);
    EXPECT_EQ(a.TypeName, b.TypeName);
    EXPECT_EQ(a.CatalogID, b.CatalogID);
    EXPECT_EQ(a.CategoryID, b.CategoryID);
    EXPECT_EQ(a.Rating, b.Rating);
    EXPECT_EQ(a.RatingMask, b.RatingMask);
    EXPECT_EQ(a.Angle, b.Angle);
    EXPECT_EQ(a.VFliped, b.VFliped);
    EXPECT_EQ(a.HFliped, b.HFliped);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_DOUBLE_EQ(a.FileDate, b.FileDate);
    EXPECT_EQ(a.FileSize, b.FileSize);
    EXPECT_EQ(a.FolderIndex, b.FolderIndex);
    EXPECT_EQ(a.AlbumIndex, b.AlbumIndex);
}

} // namespace

TEST_F(FileRecordTest, AddLoadSaveRoundTrip)
{
    TImageFileInfo info = sample();
    // The function returns the new id but does not set it in the record, so the caller stores it.
    info.ID = AddFileRecord(&info);
    ASSERT_GT(info.ID, 0);
    TImageFileInfo second = sample();
    second.FileName = QStringLiteral("other.jpg");
    // Ids come from one generator, so the next add gets the next number.
    EXPECT_EQ(AddFileRecord(&second), info.ID + 1);

    TImageFileInfo loaded;
    // Name and folder are the lookup key, and everything else is filled from the row.
    loaded.FileName = info.FileName;
    loaded.CatalogID = info.CatalogID;
    ASSERT_TRUE(LoadFileRecord(&loaded));
    expectSameRow(loaded, info);
    // FILES stores each index plus one. The sample's -1 was written as 0 and reads back as -1,
    // SetFolderIndex(2) is written as 3, and -1 is written as 0, as the two checks below show.
    EXPECT_EQ(loaded.FolderIndex, -1);

    loaded.Caption = QStringLiteral("changed");
    loaded.SetRating(1);
    loaded.HFliped = 1;
    loaded.FileSize = 1;
    loaded.SetFolderIndex(2);
    loaded.SetAlbumIndex(-1);
    SaveFileRecord(&loaded);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FOLDERINDEX FROM FILES WHERE ID = %1").arg(loaded.ID)), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ALBUMINDEX FROM FILES WHERE ID = %1").arg(loaded.ID)), 0);
    TImageFileInfo again;
    again.FileName = info.FileName;
    again.CatalogID = info.CatalogID;
    ASSERT_TRUE(LoadFileRecord(&again));
    // Reloading gives the edited record back, so every changed field was written, including the
    // 1-byte size.
    expectSameRow(again, loaded);
}

TEST_F(FileRecordTest, NamesMatchExactlyAndMissingRowsLeaveTheRecord)
{
    TImageFileInfo info = sample();
    info.ID = AddFileRecord(&info);
    // The name must match exactly, and in the right folder. Another case in folder 7, the exact
    // name in folder 8, and the name without its extension all miss.
    for (const auto &[name, folder] : { std::pair { QStringLiteral("été 2019.jpg"), 7 },
             std::pair { QStringLiteral("Été 2019.JPG"), 8 }, std::pair { QStringLiteral("Été 2019"), 7 } }) {
        TImageFileInfo probe;
        probe.FileName = name;
        probe.CatalogID = folder;
        probe.Caption = QStringLiteral("kept");
        // A miss returns false and leaves the record as it was: the caption is kept and ID stays
        // 0.
        EXPECT_FALSE(LoadFileRecord(&probe)) << name.toStdString();
        EXPECT_EQ(probe.Caption, QStringLiteral("kept"));
        EXPECT_EQ(probe.ID, 0);
    }
}

TEST_F(FileRecordTest, RowsWithoutTheLaterColumnsReadAsNoOrder)
{
    // Inserted directly with NULL in every later column, as in rows written before those columns
    // existed.
    exec(QStringLiteral("INSERT INTO FILES (FILENAME, CATALOGID, FOLDERINDEX, ALBUMINDEX, FILESIZE, FILEDATE) "
                        "VALUES ('old.jpg', 1, NULL, NULL, NULL, NULL)"));
    TImageFileInfo info;
    info.FileName = QStringLiteral("old.jpg");
    info.CatalogID = 1;
    ASSERT_TRUE(LoadFileRecord(&info));
    // A NULL index reads as -1, the same as a stored 0, so such rows count as having no order.
    EXPECT_EQ(info.FolderIndex, -1);
    EXPECT_EQ(info.AlbumIndex, -1);
    EXPECT_EQ(info.FileSize, 0);
    EXPECT_EQ(info.FileDate, 0.0);
    EXPECT_EQ(info.Caption, QString());
}

TEST_F(FileRecordTest, PeopleAddedAndListedAfterARestart)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int bob = AddPerson(QStringLiteral("Bob van der Berg"));
    // AddPerson returns the position in PeopleList, not the database id. PeopleList.ID maps that
    // position to the id.
    EXPECT_EQ(PeopleList.Strings(ann), QStringLiteral("Ann"));
    EXPECT_EQ(PeopleList.Strings(bob), QStringLiteral("Bob van der Berg"));
    // IndexOf ignores case.
    EXPECT_EQ(PeopleList.IndexOf(QStringLiteral("bob VAN der berg")), bob);
    // The name is split at its first space: "Bob" goes to FIRSTNAME and "van der Berg" to
    // LASTNAME.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE WHERE FIRSTNAME = 'Bob' AND LASTNAME = 'van der Berg'")), 1);

    // A second person of the same name gets an id of its own.
    const int ann2 = AddPerson(QStringLiteral("Ann"));
    EXPECT_NE(PeopleList.ID(ann2), PeopleList.ID(ann));

    m_catalogue.close();
    m_catalogue.open();
    // The list is rebuilt from PEOPLE after the reopen. Names come back upper-case, so Strings no
    // longer equals the text given to AddPerson, while IndexOf, ignoring case, still finds Bob at
    // 1.
    LoadPeopleList();
    ASSERT_EQ(PeopleList.Count(), 3);
    EXPECT_EQ(PeopleList.Strings(0), QStringLiteral("ANN"));
    EXPECT_EQ(PeopleList.Strings(1), QStringLiteral("BOB VAN DER BERG"));
    EXPECT_EQ(PeopleList.IndexOf(QStringLiteral("Bob van der Berg")), 1);
}

TEST_F(FileRecordTest, PeopleNamesTheColumnsCannotHoldAreRefused)
{
    const QString names[] = {
        QStringLiteral("Ann \U0001F600"), // outside the Basic Multilingual Plane
        QString(41, QLatin1Char('x')), // first name longer than its column
        QStringLiteral("Ann ") + QString(51, QLatin1Char('y')), // last name longer than its column
    };
    // Each name has the fault at the same position. CheckPersonName reports the fault without
    // writing, and AddPerson throws a db Error for the same name.
    const TPersonNameFault faults[]
        = { TPersonNameFault::OutsidePlane, TPersonNameFault::FirstNameTooLong, TPersonNameFault::LastNameTooLong };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(CheckPersonName(names[i]), faults[i]);
        EXPECT_THROW(AddPerson(names[i]), vimbrel::db::Error);
    }
    // Exactly 40 and 50 characters fill the columns and still pass.
    EXPECT_EQ(
        CheckPersonName(QString(40, QLatin1Char('x')) + u' ' + QString(50, QLatin1Char('y'))), TPersonNameFault::None);
    // The refused adds left nothing in the list or the table.
    EXPECT_EQ(PeopleList.Count(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")), 0);
    EXPECT_GE(AddPerson(QStringLiteral("Zoë Ångström")), 0); // within the plane: stored
}

TEST_F(FileRecordTest, TagsAreSavedOncePerPersonAndReloaded)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int bob = AddPerson(QStringLiteral("Bob"));
    TImageFileInfo info = sample();
    info.ID = AddFileRecord(&info);
    // Bob appears twice, and only his first rectangle is kept, so each person has one tag per
    // image.
    info.People = { { bob, 1, 2, 3, 4 }, { ann, 5, 6, 7, 8 }, { bob, 9, 9, 9, 9 } };
    SavePeopleOnImage(&info);
    SavePeopleOnImage(&info); // a second save replaces, it does not add

    TImageFileInfo loaded;
    loaded.FileName = info.FileName;
    loaded.CatalogID = info.CatalogID;
    ASSERT_TRUE(LoadFileRecord(&loaded));
    const std::vector<TPeopleOnImage> expected = { { bob, 1, 2, 3, 4 }, { ann, 5, 6, 7, 8 } };
    EXPECT_EQ(loaded.People, expected);

    // Saving an empty list deletes the file's stored tags.
    loaded.People.clear();
    SavePeopleOnImage(&loaded);
    ASSERT_TRUE(LoadFileRecord(&loaded));
    EXPECT_TRUE(loaded.People.empty());
}

TEST_F(FileRecordTest, TagOfAnUnknownPersonIsHiddenAndKept)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    TImageFileInfo info = sample();
    info.ID = AddFileRecord(&info);
    // Person 999 is not in PeopleList, because only Ann was added.
    exec(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE (FILE_ID, PEOPLE_ID, TOP_VAL, LEFT_VAL, BOTTOM_VAL, RIGHT_VAL) "
                        "VALUES (%1, 999, 10, 20, 30, 40)")
             .arg(info.ID));
    TImageFileInfo loaded;
    loaded.FileName = info.FileName;
    loaded.CatalogID = info.CatalogID;
    ASSERT_TRUE(LoadFileRecord(&loaded));
    EXPECT_TRUE(loaded.People.empty()); // not shown as the first person of the list
    // The tag goes into UnlistedPeople with its raw person id and rectangle instead of being
    // dropped.
    const std::vector<TUnlistedPeopleTag> unlisted = { { 999, 10, 20, 30, 40 } };
    EXPECT_EQ(loaded.UnlistedPeople, unlisted);

    loaded.People.push_back({ ann, 1, 1, 2, 2 });
    // Saving People rewrites only listed tags. The unlisted row stays as it was, so the file ends
    // with two rows, Ann's and 999's.
    SavePeopleOnImage(&loaded);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE WHERE FILE_ID = %1 AND PEOPLE_ID = 999 AND "
                                    "TOP_VAL = 10 AND LEFT_VAL = 20 AND BOTTOM_VAL = 30 AND RIGHT_VAL = 40")
                         .arg(info.ID)),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE WHERE FILE_ID = %1").arg(info.ID)), 2);
}

TEST_F(FileRecordTest, TagSavingIsAllOrNothing)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int bob = AddPerson(QStringLiteral("Bob"));
    TImageFileInfo info = sample();
    info.ID = AddFileRecord(&info);
    info.People = { { ann, 1, 1, 1, 1 } };
    SavePeopleOnImage(&info);
    // A catalogue that refuses one of the new rows: the old tags must survive the failed save.
    dmDark->zMyQuery.setSql(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"));
    dmDark->zMyQuery.execSql();
    dmDark->zMyQuery.setSql(QStringLiteral("CREATE TRIGGER REFUSE_BOB FOR PEOPLE_ON_IMAGE BEFORE INSERT AS begin if "
                                           "(new.PEOPLE_ID = %1) then exception E_REFUSED; end")
                                .arg(PeopleList.ID(bob)));
    dmDark->zMyQuery.execSql();
    info.People = { { ann, 2, 2, 2, 2 }, { bob, 3, 3, 3, 3 } };
    EXPECT_THROW(SavePeopleOnImage(&info), vimbrel::db::Error);
    // The failed save was rolled back: the old tag with TOP_VAL 1 survives, and no transaction is
    // left open on the module's connection.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TOP_VAL FROM PEOPLE_ON_IMAGE WHERE FILE_ID = %1").arg(info.ID)), 1);
    EXPECT_FALSE(dmDark->zCon.inTransaction());

    // A record without a row writes nothing.
    TImageFileInfo unsaved;
    unsaved.People = { { ann, 4, 4, 4, 4 } };
    // ID 0 means the record has no row yet, so the save writes nothing.
    SavePeopleOnImage(&unsaved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE WHERE FILE_ID = 0")), 0);
}
