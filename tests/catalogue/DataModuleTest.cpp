/*
 * Tests the schema upgrade that opening a catalogue runs, by comparing text snapshots of the
 * database's own object tables. schemaOf reads a catalogue file on its own connection and returns
 * one sorted line per table, column, generator, constraint, trigger and index segment, so two
 * snapshots compare as plain lists. runStatements applies chosen upgrade steps to a closed Bare
 * catalogue, which lets a test start from a half-finished or altered schema and then check that
 * one open completes it and a second open changes nothing. insertAndReturnId works through the
 * open module's shared query, so dmDark must be set when it is called.
 */
#include "catalogue/BaseUnit.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using vimbrel::db::Connection;
using vimbrel::db::Query;
using vimbrel::test::TempCatalogue;

namespace {

// The schema objects of a catalogue, with each table's format version, so that any change shows.
QStringList schemaOf(const QString &path)
{
    // Uses a separate connection, not the module, so it can read a catalogue that is closed.
    Connection connection;
    connection.setDatabase(path);
    connection.connect();
    Query q(connection);
    q.setSql(QStringLiteral(
        "SELECT 'T ' || TRIM(RDB$RELATION_NAME) || ' ' || COALESCE(RDB$FORMAT, 0) FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'F ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ' ' || RDB$FIELD_POSITION "
        "FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'G ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'C ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) "
        "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
        "UNION ALL SELECT 'R ' || TRIM(RDB$TRIGGER_NAME) || ' ' || TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT 'I ' || TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || ' ' || "
        "TRIM(S.RDB$FIELD_NAME) || ' ' || S.RDB$FIELD_POSITION || IIF(COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0, '', "
        "' inactive') FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"));
    q.open();
    QStringList objects;
    for (; !q.eof(); q.next()) {
        objects << q.field(0).asString().trimmed();
    }
    // Sorting removes the dependence on the order the union returns rows in, so equal schemas give
    // equal lists.
    objects.sort();
    return objects;
}

// Runs the statements in order on a fresh connection to the file, outside the module, so the
// upgrade first meets the schema as these statements left it.
void runStatements(const QString &path, const QStringList &statements)
{
    Connection connection;
    connection.setDatabase(path);
    connection.connect();
    Query q(connection);
    for (const QString &sql : statements) {
        q.setSql(sql);
        q.execSql();
    }
}

// Returns the ID given back by RETURNING, which for PEOPLE and PEOPLE_ON_IMAGE comes from their
// before-insert triggers. Values are pasted into the SQL unchanged, so callers pass literals that
// are already quoted, such as 'A'. The query is closed so the next use of zMyQuery starts from a
// clean state.
qint64 insertAndReturnId(const QString &table, const QString &columns, const QString &values)
{
    Query &q = dmDark->zMyQuery;
    q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID").arg(table, columns, values));
    q.execSql();
    const qint64 id = q.field(0).asInt64();
    q.close();
    return id;
}

// The upgrade statements a catalogue may have received before a failure stopped it.
const QString kPeopleGenerator = QStringLiteral("CREATE GENERATOR GEN_PEOPLE_ID");
// First name 40 and last name 50 characters, both UNICODE_FSS.
const QString kPeopleTable = QStringLiteral(
    "CREATE TABLE PEOPLE (ID INTEGER NOT NULL, FIRSTNAME VARCHAR(40) CHARACTER SET UNICODE_FSS, LASTNAME VARCHAR(50) "
    "CHARACTER SET UNICODE_FSS)");
const QString kPeopleKey = QStringLiteral("ALTER TABLE PEOPLE ADD CONSTRAINT PK_PEOPLE PRIMARY KEY (ID)");
// The trigger reads GEN_PEOPLE_ID, so that generator has to exist before the trigger can be
// created.
const QString kPeopleTrigger = QStringLiteral("CREATE OR ALTER TRIGGER PEOPLE_BI0 FOR PEOPLE ACTIVE BEFORE INSERT "
                                              "POSITION 0 AS begin new.id = gen_id(gen_people_id, 1); end");
const QString kTagsGenerator = QStringLiteral("CREATE GENERATOR GEN_PEOPLE_ON_IMAGE_ID");
// ID and FILE_ID are BIGINT, while PEOPLE_ID is INTEGER to match PEOPLE.ID.
const QString kTagsTable = QStringLiteral(
    "CREATE TABLE PEOPLE_ON_IMAGE (ID BIGINT NOT NULL, FILE_ID BIGINT NOT NULL, PEOPLE_ID INTEGER NOT NULL, "
    "TOP_VAL INTEGER DEFAULT 0, LEFT_VAL INTEGER DEFAULT 0, BOTTOM_VAL INTEGER DEFAULT 0, RIGHT_VAL INTEGER DEFAULT "
    "0)");
const QString kTagsKey
    = QStringLiteral("ALTER TABLE PEOPLE_ON_IMAGE ADD CONSTRAINT PK_PEOPLE_ON_IMAGE PRIMARY KEY (ID)");
// Adds only FOLDERINDEX, so a state built from it lacks the ALBUMINDEX column that a clean upgrade
// places at position 17.
const QString kFolderIndex = QStringLiteral("ALTER TABLE FILES ADD FOLDERINDEX BIGINT DEFAULT 0");
const QString kTagsTrigger = QStringLiteral(
    "CREATE OR ALTER TRIGGER PEOPLE_ON_IMAGE_BI0 FOR PEOPLE_ON_IMAGE ACTIVE BEFORE INSERT POSITION 0 AS begin new.id = "
    "gen_id(gen_people_on_image_id, 1); end");

} // namespace

TEST(DataModule, UpgradesTheBareTemplateOnceAndForAll)
{
    // A Bare catalogue is the template before any upgrade, and the open below is what runs the
    // upgrade.
    TempCatalogue catalogue(TempCatalogue::Bare);
    const QStringList bare = schemaOf(catalogue.path());
    EXPECT_FALSE(bare.contains(QStringLiteral("T PEOPLE 1")));
    // Whole-row readers rely on the template's column order.
    const char *columns[] = { "ID", "CAPTION", "FILENAME", "TYPENAME", "CATEGORYID", "CATALOGID", "RATING", "ANGLE",
        "VFLIPED", "HFLIPED", "WIDTH", "HEIGHT", "FILEDATE", "FILESIZE", "ISTHUMB", "THUMB" };
    // Positions count from 0, so ID has to read "F FILES.ID 0" and THUMB "F FILES.THUMB 15".
    // Columns added by the upgrade must follow, at 16 and 17.
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(bare.contains(QStringLiteral("F FILES.%1 %2").arg(QLatin1String(columns[i])).arg(i))) << columns[i];
    }
    catalogue.open();
    // A second open on a catalogue that is already open returns the same module that dmDark points
    // at.
    EXPECT_EQ(dmDark, &catalogue.open());
    catalogue.close();
    // Closing clears the global pointer, which is how other code tells that no catalogue is open.
    EXPECT_EQ(dmDark, nullptr);
    const QStringList upgraded = schemaOf(catalogue.path());
    // FOLDERINDEX and ALBUMINDEX must come right after THUMB, CATEGORIES gains CHILDINDEX at 3,
    // and the tags index covers FILE_ID and then ID.
    for (const char *expected : { "T PEOPLE 1", "T PEOPLE_ON_IMAGE 1", "G GEN_PEOPLE_ID", "G GEN_PEOPLE_ON_IMAGE_ID",
             "C PK_PEOPLE PRIMARY KEY", "C PK_PEOPLE_ON_IMAGE PRIMARY KEY", "R PEOPLE_BI0 PEOPLE",
             "R PEOPLE_ON_IMAGE_BI0 PEOPLE_ON_IMAGE", "F FILES.FOLDERINDEX 16", "F FILES.ALBUMINDEX 17",
             "F CATEGORIES.CHILDINDEX 3", "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE FILE_ID 0",
             "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE ID 1", "G GEN_INDEX_STATISTICS" }) {
        EXPECT_TRUE(upgraded.contains(QString::fromLatin1(expected))) << expected;
    }

    catalogue.open();
    catalogue.close();
    // Reopening must find nothing to do. Table lines carry the format version, so an ALTER run a
    // second time would change the snapshot.
    EXPECT_EQ(schemaOf(catalogue.path()), upgraded);

    // The new tables fill their ids from their generators.
    catalogue.open();
    // Fresh generators give 1 and then 2, which shows the triggers draw the ids in the order of
    // the inserts.
    EXPECT_EQ(insertAndReturnId(QStringLiteral("PEOPLE"), QStringLiteral("FIRSTNAME"), QStringLiteral("'A'")), 1);
    EXPECT_EQ(insertAndReturnId(QStringLiteral("PEOPLE"), QStringLiteral("FIRSTNAME"), QStringLiteral("'B'")), 2);
    EXPECT_EQ(insertAndReturnId(
                  QStringLiteral("PEOPLE_ON_IMAGE"), QStringLiteral("FILE_ID, PEOPLE_ID"), QStringLiteral("1, 1")),
        1);
}

TEST(DataModule, CompletesAnUpgradeStoppedHalfWay)
{
    // A clean upgrade of the template gives the snapshot that every partial state must reach.
    TempCatalogue reference(TempCatalogue::Bare);
    reference.open();
    reference.close();
    const QStringList complete = schemaOf(reference.path());

    // Most states are prefixes of the upgrade's statements in the order the upgrade runs them,
    // since a failure could stop it after any one. The others mix steps out of that order: a table
    // without its generator, FOLDERINDEX alone, or tags complete without their index.
    const std::vector<std::pair<const char *, QStringList>> states = {
        { "generator only", { kPeopleGenerator } },
        { "table without key", { kPeopleGenerator, kPeopleTable } },
        { "table without trigger", { kPeopleGenerator, kPeopleTable, kPeopleKey } },
        { "people done, tags generator only",
            { kPeopleGenerator, kPeopleTable, kPeopleKey, kPeopleTrigger, kTagsGenerator } },
        { "tags table without key",
            { kPeopleGenerator, kPeopleTable, kPeopleKey, kPeopleTrigger, kTagsGenerator, kTagsTable } },
        { "tags without trigger",
            { kPeopleGenerator, kPeopleTable, kPeopleKey, kPeopleTrigger, kTagsGenerator, kTagsTable, kTagsKey } },
        { "people table without its generator", { kPeopleTable } },
        { "FOLDERINDEX without ALBUMINDEX", { kFolderIndex } },
        { "tags complete without their file index",
            { kPeopleGenerator, kPeopleTable, kPeopleKey, kPeopleTrigger, kTagsGenerator, kTagsTable, kTagsKey,
                kTagsTrigger } },
    };
    for (const auto &[name, statements] : states) {
        SCOPED_TRACE(name);
        TempCatalogue catalogue(TempCatalogue::Bare);
        runStatements(catalogue.path(), statements);
        // ASSERT ends the whole test at the first state that cannot be opened, skipping the states
        // after it.
        ASSERT_NO_THROW(catalogue.open());
        catalogue.close();
        // Same objects as a clean upgrade, apart from the format version of tables altered in a different order.
        QStringList got = schemaOf(catalogue.path());
        QStringList want = complete;
        got.replaceInStrings(QRegularExpression(QStringLiteral("^(T \\S+) \\d+$")), QStringLiteral("\\1"));
        want.replaceInStrings(QRegularExpression(QStringLiteral("^(T \\S+) \\d+$")), QStringLiteral("\\1"));
        EXPECT_EQ(got, want);
        catalogue.open();
        // Positive ids show that the repaired generators and triggers work together.
        EXPECT_GT(insertAndReturnId(QStringLiteral("PEOPLE"), QStringLiteral("FIRSTNAME"), QStringLiteral("'A'")), 0);
        EXPECT_GT(insertAndReturnId(
                      QStringLiteral("PEOPLE_ON_IMAGE"), QStringLiteral("FILE_ID, PEOPLE_ID"), QStringLiteral("1, 1")),
            0);
    }
}

TEST(DataModule, FailureToConnectCarriesTheMessage)
{
    // The fresh temp folder makes sure none.fdb does not exist.
    const QString missing = vimbrel::test::makeTempFolder() + QStringLiteral("/none.fdb");
    try {
        TdmDark module(missing);
        // Reached only if the constructor returned, which this test counts as a failure.
        FAIL() << "opened a missing catalogue";
    } catch (const vimbrel::db::Error &error) {
        // The db Error's message must name the file that could not be opened.
        EXPECT_NE(std::string(error.what()).find("none.fdb"), std::string::npos) << error.what();
    }
    // Runs only after the catch, since FAIL returns from the test: a failed constructor must not
    // leave dmDark set.
    EXPECT_EQ(dmDark, nullptr);
}

// Lookup indexes count by their columns: a missing one is added, one under another name is kept without a second,
// ours switched off is switched on again; a second upgrade changes nothing.
TEST(DataModule, AddsEachMissingLookupIndexOnce)
{
    // Tags objects up to the primary key but without the trigger or index, so a case can add its
    // own index to PEOPLE_ON_IMAGE before the upgrade.
    const QString tagsComplete[]
        = { kPeopleGenerator, kPeopleTable, kPeopleKey, kPeopleTrigger, kTagsGenerator, kTagsTable, kTagsKey };
    // Lines in present must be in the snapshot after the upgrade, and lines in absent must not be.
    struct Case {
        const char *name;
        QStringList statements;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    // Dropping PK_FILES expects IDX_FILES_ID on ID to be added while the key stays gone. MY_TAGS
    // on (FILE_ID, ID, PEOPLE_ID) begins with the columns ours needs, so ours is not added.
    // MY_TAGS on FILE_ID alone does not cover ID, so ours is still created, as its ID segment at 1
    // shows. An inactive IDX_PEOPLE_ON_IMAGE_FILE must end up active.
    const std::vector<Case> cases = {
        { "folder index dropped", { QStringLiteral("DROP INDEX IDX_FILES_FOLDER_NAME") },
            { "I IDX_FILES_FOLDER_NAME FILES CATALOGID 0", "I IDX_FILES_FOLDER_NAME FILES FILENAME 1" }, {} },
        { "date index of an older catalogue", { QStringLiteral("DROP INDEX IDX_FILES_DATE") },
            { "I IDX_FILES_DATE FILES FILEDATE 0" }, {} },
        { "no primary key on files", { QStringLiteral("ALTER TABLE FILES DROP CONSTRAINT PK_FILES") },
            { "I IDX_FILES_ID FILES ID 0" }, { "C PK_FILES PRIMARY KEY" } },
        { "tag index under another name",
            QStringList(std::begin(tagsComplete), std::end(tagsComplete))
                << QStringLiteral("CREATE INDEX MY_TAGS ON PEOPLE_ON_IMAGE (FILE_ID, ID, PEOPLE_ID)"),
            { "I MY_TAGS PEOPLE_ON_IMAGE FILE_ID 0" }, { "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE FILE_ID 0" } },
        { "tag index on the file alone",
            QStringList(std::begin(tagsComplete), std::end(tagsComplete))
                << QStringLiteral("CREATE INDEX MY_TAGS ON PEOPLE_ON_IMAGE (FILE_ID)"),
            { "I MY_TAGS PEOPLE_ON_IMAGE FILE_ID 0", "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE ID 1" }, {} },
        { "ours switched off",
            QStringList(std::begin(tagsComplete), std::end(tagsComplete))
                << QStringLiteral("CREATE INDEX IDX_PEOPLE_ON_IMAGE_FILE ON PEOPLE_ON_IMAGE (FILE_ID, ID)")
                << QStringLiteral("ALTER INDEX IDX_PEOPLE_ON_IMAGE_FILE INACTIVE"),
            { "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE ID 1" },
            { "I IDX_PEOPLE_ON_IMAGE_FILE PEOPLE_ON_IMAGE ID 1 inactive" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempCatalogue catalogue(TempCatalogue::Bare);
        runStatements(catalogue.path(), c.statements);
        // ASSERT ends the whole test at the first case that fails to open.
        ASSERT_NO_THROW(catalogue.open());
        catalogue.close();
        const QStringList upgraded = schemaOf(catalogue.path());
        for (const char *object : c.present) {
            EXPECT_TRUE(upgraded.contains(QString::fromLatin1(object))) << object;
        }
        for (const char *object : c.absent) {
            EXPECT_FALSE(upgraded.contains(QString::fromLatin1(object))) << object;
        }
        catalogue.open();
        catalogue.close();
        // A second open and close must leave the snapshot exactly as the first upgrade left it, so
        // no index is added twice.
        EXPECT_EQ(schemaOf(catalogue.path()), upgraded);
    }
}
