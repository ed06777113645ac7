/*
 * Opens a Firebird catalogue, upgrades its schema in place, then serves as the process-wide data
 * module. The constructor connects, runs DataModuleCreate, writes the unclean-exit marker and
 * publishes itself in dmDark. The destructor clears dmDark and removes the marker only after a
 * disconnect that succeeded. DataModuleCreate checks for the three core tables, then adds each
 * missing generator, table, key, trigger, column and index, each guarded by a lookup in the system
 * tables, so a second run finds nothing to add. exists and the index check share zMyQuery while
 * run uses zMyQueryAdd, and each closes its query before and after use.
 */
#include "catalogue/BaseUnit.h"

#include "catalogue/IndexStatistics.h"

#include <QFile>
#include <QMap>

// Set only at the end of a constructor that succeeded, so a failed open leaves it null.
TdmDark *dmDark = nullptr;

namespace {

// Each test binds the object name as :TblName and returns a row only when the object exists; the
// table test counts only user tables, not views.
const char kTableTest[] = "select rdb$relation_name from rdb$relations where (rdb$relation_name = :TblName) and "
                          "(rdb$view_blr is null) and (rdb$system_flag is null or rdb$system_flag = 0);";
const char kColumnTest[] = "select rdb$relation_name from rdb$relation_fields where (rdb$relation_name = :TblName) "
                           "and (rdb$field_name = :FieldName) and (rdb$system_flag is null or rdb$system_flag = 0);";
const char kGeneratorTest[] = "select rdb$generator_name from rdb$generators where rdb$generator_name = :TblName;";
const char kConstraintTest[]
    = "select rdb$constraint_name from rdb$relation_constraints where rdb$constraint_name = :TblName;";
const char kTriggerTest[] = "select rdb$trigger_name from rdb$triggers where rdb$trigger_name = :TblName;";
const char kIndexTest[] = "select rdb$index_name from rdb$indices where rdb$index_name = :TblName;";

// True when an active index of the table starts with these columns, whatever its name.
bool hasIndexOn(vimbrel::db::Query &q, const QString &table, const QStringList &columns)
{
    // Groups the segments by index name in field-position order, then compares the leading
    // segments with columns. An index on (FILE_ID, ID) matches {FILE_ID} and {FILE_ID, ID} but not
    // {ID}. Names are trimmed because the system tables pad them with blanks.
    q.close();
    q.setSql(QStringLiteral("select i.rdb$index_name, s.rdb$field_name from rdb$indices i join rdb$index_segments s on "
                            "s.rdb$index_name = i.rdb$index_name where i.rdb$relation_name = :TblName and "
                            "coalesce(i.rdb$index_inactive, 0) = 0 order by i.rdb$index_name, s.rdb$field_position"));
    q.setString(QStringLiteral("TblName"), table);
    q.open();
    QMap<QString, QStringList> indexes;
    for (; !q.eof(); q.next()) {
        indexes[q.field(0).asString().trimmed()] << q.field(1).asString().trimmed();
    }
    q.close();
    for (const QStringList &segments : indexes) {
        // mid returns fewer items when the index is shorter than columns, so a one-column index
        // never matches a two-column request.
        if (segments.mid(0, columns.size()) == columns) {
            return true;
        }
    }
    return false;
}

} // namespace

TdmDark::TdmDark(const QString &databaseFile, const QString &user, const QString &password, QObject *parent)
    : QObject(parent)
    , zMyQuery(zCon)
    , zMyQueryAdd(zCon)
{
    setObjectName(QStringLiteral("dmDark"));
    zCon.setDatabase(databaseFile);
    zCon.setUser(user);
    zCon.setPassword(password);
    DataModuleCreate();
    // Written only after the schema check and upgrade succeeded; a throw from DataModuleCreate
    // leaves no marker and dmDark unchanged.
    QFile marker(UncleanExitMarker(databaseFile));
    // Without a marker the next start cannot tell a crash; the catalogue is used all the same.
    if (marker.open(QIODevice::WriteOnly)) {
        marker.close();
    }
    dmDark = this;
}

TdmDark::~TdmDark()
{
    // The global may already name another module; it is cleared only while it still points at this
    // one.
    if (dmDark == this) {
        dmDark = nullptr;
    }
    zMyQuery.close();
    zMyQueryAdd.close();
    if (zCon.isConnected()) {
        try {
            zCon.disconnect();
            // Removed only when the disconnect did not throw, so the marker outlives any close
            // that failed.
            QFile::remove(UncleanExitMarker(zCon.database()));
        } catch (const vimbrel::db::Error &) {
            // A close the engine did not finish is not clean: the marker stays for the next start's check.
        }
    }
}

QString TdmDark::UncleanExitMarker(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".open");
}

bool TdmDark::exists(const char *sql, const QString &name, const QString &field)
{
    // The query may still hold a result from an earlier use, so it is closed before new SQL is
    // set.
    zMyQuery.close();
    zMyQuery.setSql(QString::fromLatin1(sql));
    zMyQuery.setString(QStringLiteral("TblName"), name);
    // Only the column test declares :FieldName, so the name is bound only when a field was passed.
    if (!field.isEmpty()) {
        zMyQuery.setString(QStringLiteral("FieldName"), field);
    }
    zMyQuery.open();
    // Any row at all means the object exists; its content is not read.
    const bool found = !zMyQuery.eof();
    zMyQuery.close();
    return found;
}

void TdmDark::run(const QStringList &lines)
{
    zMyQueryAdd.close();
    // The lines are added to one statement, so a trigger body spread over several lines runs as a
    // single CREATE.
    zMyQueryAdd.clearSql();
    for (const QString &line : lines) {
        zMyQueryAdd.addSql(line);
    }
    zMyQueryAdd.execSql();
    zMyQueryAdd.close();
}

void TdmDark::DataModuleCreate()
{
    zCon.connect();
    // Checked before anything is created, and the connection is dropped before throwing, so a
    // database that is not a catalogue gets no new objects.
    for (const char *name : { "FILES", "CATALOGS", "CATEGORIES" }) {
        if (!exists(kTableTest, QString::fromLatin1(name))) {
            zCon.disconnect();
            throw NotACatalogueError("The database " + zCon.database().toStdString() + " has no table " + name);
        }
    }

    const auto generator = [this](const QString &name) {
        if (!exists(kGeneratorTest, name)) {
            run({ QStringLiteral("CREATE GENERATOR %1;").arg(name) });
        }
    };
    const auto table = [this](const QString &name, const QStringList &lines) {
        if (!exists(kTableTest, name)) {
            run(lines);
        }
    };
    const auto constraint = [this](const QString &name, const QString &sql) {
        if (!exists(kConstraintTest, name)) {
            run({ sql });
        }
    };
    const auto trigger = [this](const QString &name, const QStringList &lines) {
        if (!exists(kTriggerTest, name)) {
            run(lines);
        }
    };
    // An index counts by its columns, so a catalogue that has one under another name gets no second one.
    const auto index = [this](const QString &tableName, const QString &name, const QStringList &columns) {
        // The column check comes first, so an index under another name satisfies the request. Only
        // then is our own name looked up, and a new index is created last. Example: FILES with
        // {CATALOGID, FILENAME} and no such index gives CREATE INDEX IDX_FILES_FOLDER_NAME ON
        // FILES (CATALOGID, FILENAME);.
        if (hasIndexOn(zMyQuery, tableName, columns)) {
            return;
        }
        if (exists(kIndexTest, name)) {
            // Ours, switched off (as a restore that could not build it leaves it): building it again is enough.
            run({ QStringLiteral("ALTER INDEX %1 ACTIVE;").arg(name) });
            return;
        }
        run({ QStringLiteral("CREATE INDEX %1 ON %2 (%3);").arg(name, tableName, columns.join(QStringLiteral(", "))) });
    };
    const auto column = [this](const QString &tableName, const QString &name, const QString &sql) {
        if (!exists(kColumnTest, tableName, name)) {
            run({ sql });
        }
    };

    // The generator comes before table and trigger because the trigger body calls gen_id on it;
    // the key constraint follows the table it alters.
    generator(QStringLiteral("GEN_PEOPLE_ID"));
    table(QStringLiteral("PEOPLE"),
        { QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER NOT NULL, FIRSTNAME VARCHAR(40) CHARACTER SET "
                         "UNICODE_FSS, LASTNAME VARCHAR(50) CHARACTER SET UNICODE_FSS);") });
    constraint(
        QStringLiteral("PK_PEOPLE"), QStringLiteral("ALTER TABLE PEOPLE ADD CONSTRAINT PK_PEOPLE PRIMARY KEY (ID);"));
    trigger(QStringLiteral("PEOPLE_BI0"),
        { QStringLiteral("CREATE OR ALTER TRIGGER PEOPLE_BI0 FOR PEOPLE"),
            QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"), QStringLiteral("AS"), QStringLiteral("begin"),
            QStringLiteral("  new.id = gen_id(gen_people_id, 1);"), QStringLiteral("end;") });

    generator(QStringLiteral("GEN_PEOPLE_ON_IMAGE_ID"));
    table(QStringLiteral("PEOPLE_ON_IMAGE"),
        { QStringLiteral("CREATE TABLE PEOPLE_ON_IMAGE ("), QStringLiteral("    ID          BIGINT NOT NULL,"),
            QStringLiteral("    FILE_ID     BIGINT NOT NULL,"), QStringLiteral("    PEOPLE_ID   INTEGER NOT NULL,"),
            QStringLiteral("    TOP_VAL     INTEGER DEFAULT 0,"), QStringLiteral("    LEFT_VAL    INTEGER DEFAULT 0,"),
            QStringLiteral("    BOTTOM_VAL  INTEGER DEFAULT 0,"), QStringLiteral("    RIGHT_VAL   INTEGER DEFAULT 0"),
            QStringLiteral(");") });
    constraint(QStringLiteral("PK_PEOPLE_ON_IMAGE"),
        QStringLiteral("ALTER TABLE PEOPLE_ON_IMAGE ADD CONSTRAINT PK_PEOPLE_ON_IMAGE PRIMARY KEY (ID);"));
    trigger(QStringLiteral("PEOPLE_ON_IMAGE_BI0"),
        { QStringLiteral("CREATE OR ALTER TRIGGER PEOPLE_ON_IMAGE_BI0 FOR PEOPLE_ON_IMAGE"),
            QStringLiteral("ACTIVE BEFORE INSERT POSITION 0"), QStringLiteral("AS"), QStringLiteral("begin"),
            QStringLiteral("  new.id = gen_id(gen_people_on_image_id, 1);"), QStringLiteral("end") });

    // Each column on its own: a catalogue holding FOLDERINDEX but not ALBUMINDEX would fail every later save.
    column(QStringLiteral("FILES"), QStringLiteral("FOLDERINDEX"),
        QStringLiteral("ALTER TABLE FILES ADD FOLDERINDEX BIGINT DEFAULT 0;"));
    column(QStringLiteral("FILES"), QStringLiteral("ALBUMINDEX"),
        QStringLiteral("ALTER TABLE FILES ADD ALBUMINDEX BIGINT DEFAULT 0;"));
    column(QStringLiteral("CATEGORIES"), QStringLiteral("CHILDINDEX"),
        QStringLiteral("ALTER TABLE CATEGORIES ADD CHILDINDEX BIGINT DEFAULT 0"));

    // Every lookup of a row goes through one of these. The tags' index also gives a file's tags in id order.
    index(QStringLiteral("PEOPLE_ON_IMAGE"), QStringLiteral("IDX_PEOPLE_ON_IMAGE_FILE"),
        { QStringLiteral("FILE_ID"), QStringLiteral("ID") });
    index(QStringLiteral("FILES"), QStringLiteral("IDX_FILES_ID"), { QStringLiteral("ID") });
    index(QStringLiteral("FILES"), QStringLiteral("IDX_FILES_FOLDER_NAME"),
        { QStringLiteral("CATALOGID"), QStringLiteral("FILENAME") });
    index(QStringLiteral("FILES"), QStringLiteral("IDX_FILES_ALBUM"), { QStringLiteral("CATEGORYID") });
    // The timeline asks for ranges of dates.
    index(QStringLiteral("FILES"), QStringLiteral("IDX_FILES_DATE"), { QStringLiteral("FILEDATE") });
    index(QStringLiteral("CATALOGS"), QStringLiteral("IDX_CATALOGS_ID"), { QStringLiteral("ID") });
    index(QStringLiteral("CATALOGS"), QStringLiteral("IDX_CATALOGS_PARENT_NAME"),
        { QStringLiteral("PARENTID"), QStringLiteral("NAME") });
    index(QStringLiteral("CATEGORIES"), QStringLiteral("IDX_CATEGORIES_ID"), { QStringLiteral("ID") });

    // Refreshed last, after every index above exists, so newly built indices are counted too.
    generator(QStringLiteral("GEN_INDEX_STATISTICS"));
    RefreshStaleIndexStatistics(zCon);
}
