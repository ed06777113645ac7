/*
 * Exercises Query, Connection and Transaction against fresh Firebird database files: binding and
 * reading every column type, NULLs, named parameters, record counts, commit rules for single
 * statements and nested units, error messages and connection failures. QueryTest creates test.fdb
 * with table T, whose trigger fills ID from the generator GEN_T when an insert leaves it null.
 * Queries are built with setSql and addSql and bound by name, then run with execSql for statements
 * or open for result sets, after which field() reads the current row. A second Connection to the
 * same file shows what has been committed.
 */
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Error.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

using namespace vimbrel::db;

namespace {

// A fresh database with one table of every column type the catalogue uses.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = vimbrel::test::makeTempFolder(QStringLiteral("db")) + QStringLiteral("/test.fdb");
        m_connection.setDatabase(m_path);
        m_connection.createDatabase();
        // SET TERM switches the statement terminator to ^ around the trigger, so the semicolon
        // inside its body does not end the statement.
        m_connection.executeScript(
            QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40), BIG BIGINT, REAL_VALUE DOUBLE PRECISION,\n"
                           "  SMALL SMALLINT, STAMP TIMESTAMP, DATA BLOB SUB_TYPE 0, FIXED CHAR(5));\n"
                           "CREATE GENERATOR GEN_T;\n"
                           "SET TERM ^ ;\n"
                           "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\n"
                           "begin\n"
                           "  if (new.id is null) then new.id = gen_id(gen_t, 1);\n"
                           "end^\n"
                           "SET TERM ; ^\n"));
    }

    // open() leaves the query on the first row, so field(0) reads the count without a call to
    // next().
    int count(Connection &connection, const QString &where = QStringLiteral("1 = 1"))
    {
        Query q(connection);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + where);
        q.open();
        return q.field(0).asInteger();
    }

    QString m_path;
    Connection m_connection;
};

} // namespace

TEST_F(QueryTest, ValuesOfEveryTypeRoundTrip)
{
    // 200 000 bytes of i x 7, truncated to char.
    const QByteArray blob = [] {
        QByteArray bytes(200'000, '\0');
        for (int i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 7);
        }
        return bytes;
    }();
    const TDateTime stamp = 45123.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0;
    Query q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO T (NAME, BIG, REAL_VALUE, SMALL, STAMP, DATA, FIXED)"));
    q.addSql(QStringLiteral("VALUES (:Name, :Big, :Real, :Small, :Stamp, :Data, :Fixed) RETURNING ID"));
    // Parameter names match whatever their case, so "name" binds :Name.
    q.setString(QStringLiteral("name"), QStringLiteral("Zoë 日本"));
    q.setInteger(QStringLiteral("Big"), 6'000'000'000'123LL);
    q.setDouble(QStringLiteral("Real"), 2.5e-3);
    q.setInteger(QStringLiteral("Small"), -7);
    q.setDateTime(QStringLiteral("Stamp"), stamp);
    q.setBlob(QStringLiteral("Data"), blob);
    q.setString(QStringLiteral("Fixed"), QStringLiteral("ab"));
    q.execSql();
    // RETURNING ID gives back the value the trigger took from the generator, which is 1 for the
    // first row.
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.rowsAffected(), 1);

    q.setSql(QStringLiteral("SELECT ID, NAME, BIG, REAL_VALUE, SMALL, STAMP, DATA, FIXED FROM T"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Zoë 日本"));
    EXPECT_EQ(q.field(2).asInt64(), 6'000'000'000'123LL);
    EXPECT_DOUBLE_EQ(q.field(3).asDouble(), 2.5e-3);
    EXPECT_EQ(q.field(4).asInteger(), -7);
    EXPECT_DOUBLE_EQ(q.field(5).asDateTime(), stamp);
    EXPECT_EQ(q.field(6).asBlob(), blob);
    // The CHAR(5) column holding "ab" reads back without padding blanks.
    EXPECT_EQ(q.field(7).asString(), QStringLiteral("ab"));
    // A BIGINT read as a string gives its decimal digits.
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("6000000000123"));
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(QueryTest, NullReadsAsZeroOrEmpty)
{
    Query q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO T (NAME) VALUES (:Name)"));
    q.execSql(); // the unset parameter is NULL
    q.setSql(QStringLiteral("SELECT NAME, BIG, REAL_VALUE, SMALL, STAMP, DATA FROM T"));
    q.open();
    // All six columns are NULL, and each accessor turns NULL into zero, an empty string or an
    // empty blob.
    for (int i = 0; i < q.fieldCount(); ++i) {
        EXPECT_TRUE(q.field(i).isNull()) << i;
        EXPECT_EQ(q.field(i).asInt64(), 0) << i;
        EXPECT_EQ(q.field(i).asDouble(), 0.0) << i;
        EXPECT_EQ(q.field(i).asDateTime(), 0.0) << i;
        EXPECT_EQ(q.field(i).asString(), QString()) << i;
        EXPECT_TRUE(q.field(i).asBlob().isEmpty()) << i;
    }
}

TEST_F(QueryTest, ParametersByNameRepeatedAndOutsideLiterals)
{
    Query q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO T (NAME, BIG) VALUES (:Name, :Value)"));
    for (int i = 1; i <= 5; ++i) {
        q.setString(QStringLiteral("Name"), QStringLiteral("n%1").arg(i));
        // "VALUE" binds :Value, whatever the case.
        q.setInteger(QStringLiteral("VALUE"), i * 10);
        q.execSql();
    }
    // The same name twice, a name in a literal, a quoted identifier and comments stay as they are.
    q.setSql(QStringLiteral("SELECT ':Value' AS \"A:B\", NAME FROM T /* :x */ WHERE BIG >= :Value -- :y\n"
                            "AND BIG <= :value + 10 ORDER BY BIG"));
    // 20 binds both :Value and :value, so the filter is 20 <= BIG <= 30, which matches n2 and n3.
    q.setInteger(QStringLiteral("Value"), 20);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("A:B")).asString(), QStringLiteral(":Value"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("n2"));
    q.next();
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("n3"));
}

TEST_F(QueryTest, RecordCountIsExactAndRowsStayReadable)
{
    {
        // One unit around the thousand inserts commits them together.
        Transaction unit(m_connection);
        Query q(m_connection);
        q.setSql(QStringLiteral("INSERT INTO T (BIG) VALUES (:V)"));
        for (int i = 0; i < 1000; ++i) {
            q.setInteger(QStringLiteral("V"), i);
            q.execSql();
        }
        unit.commit();
    }
    Query q(m_connection);
    q.setSql(QStringLiteral("SELECT BIG FROM T ORDER BY BIG"));
    q.open();
    q.next();
    q.next();
    // recordCount counts all 1000 rows, yet the cursor stays on the third row, whose value is 2.
    EXPECT_EQ(q.recordCount(), 1000);
    EXPECT_EQ(q.field(0).asInteger(), 2); // counting keeps the position
    qint64 sum = 0;
    int rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        sum += q.field(0).asInt64();
        ++rows;
    }
    EXPECT_EQ(rows, 1000);
    // 0 + 1 + ... + 999 = 499500.
    EXPECT_EQ(sum, 999 * 1000 / 2);
}

TEST_F(QueryTest, StatementsCommitOneByOneOutsideAUnit)
{
    Connection other;
    other.setDatabase(m_path);
    other.connect();
    Query q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO T (NAME) VALUES ('x')"));
    q.execSql();
    // The other connection sees the row at once, so execSql committed it.
    EXPECT_EQ(count(other), 1);
}

TEST_F(QueryTest, UnitOfWorkCommitsOrRollsBackAsAWhole)
{
    Query q(m_connection);
    q.setSql(QStringLiteral("INSERT INTO T (NAME) VALUES (:Name)"));
    {
        Transaction unit(m_connection);
        q.setString(QStringLiteral("Name"), QStringLiteral("dropped"));
        q.execSql();
        // Left without commit: rolled back.
    }
    EXPECT_EQ(count(m_connection), 0);

    {
        Transaction outer(m_connection);
        q.setString(QStringLiteral("Name"), QStringLiteral("outer"));
        q.execSql();
        {
            Transaction inner(m_connection);
            q.setString(QStringLiteral("Name"), QStringLiteral("inner"));
            q.execSql();
        }
        // An inner unit left without commit makes the outer commit throw, and both rows are rolled
        // back.
        EXPECT_THROW(outer.commit(), Error);
    }
    EXPECT_EQ(count(m_connection), 0);

    {
        Transaction outer(m_connection);
        // With no new binding, execSql reuses "inner", the last value bound to Name.
        q.execSql();
        {
            Transaction inner(m_connection);
            q.execSql();
            inner.commit();
        }
        Connection other;
        other.setDatabase(m_path);
        other.connect();
        EXPECT_EQ(count(other), 0); // not visible before the outer commit
        outer.commit();
        // The inner commit only joined the outer unit; both rows appear once the outer unit
        // commits.
        EXPECT_EQ(count(other), 2);
    }
    // Every unit has ended, so the connection holds no transaction.
    EXPECT_FALSE(m_connection.inTransaction());
}

TEST_F(QueryTest, ResultOpenedInAUnitStaysReadableAfterItEnds)
{
    Query q(m_connection);
    {
        Transaction unit(m_connection);
        q.setSql(QStringLiteral("INSERT INTO T (NAME) VALUES ('a')"));
        q.execSql();
        q.execSql();
        q.setSql(QStringLiteral("SELECT NAME FROM T"));
        q.open();
        unit.commit();
    }
    // The rows of a result opened inside a unit can still be counted and read after the unit
    // commits.
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("a"));
}

TEST_F(QueryTest, ErrorsCarryFirebirdsMessage)
{
    Query q(m_connection);
    struct Case {
        QString sql;
        const char *expected;
    };
    const Case cases[] = {
        { QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), "NO_SUCH_TABLE" },
        { QStringLiteral("SELEC 1 FROM RDB$DATABASE"), "Token unknown" },
        { QStringLiteral("INSERT INTO T (NAME) VALUES ('%1')").arg(QString(41, QLatin1Char('x'))), "truncation" },
    };
    // Each case fails at open(). The error text holds Firebird's message and the first ten
    // characters of the SQL, and the query is left closed; the third case puts 41 characters into
    // VARCHAR(40).
    for (const Case &c : cases) {
        q.setSql(c.sql);
        try {
            q.open();
            ADD_FAILURE() << "no error for " << c.sql.toStdString();
        } catch (const Error &error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.sql.left(10).toStdString()), std::string::npos) << error.what();
        }
        EXPECT_FALSE(q.isOpen());
    }
    // An unknown field name throws as well.
    EXPECT_THROW(q.fieldByName(QStringLiteral("NOPE")), Error);
    // The query is still usable after its failures.
    q.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST(Connection, MissingFileGivesAClearError)
{
    Connection connection;
    const QString path = vimbrel::test::makeTempFolder(QStringLiteral("db")) + QStringLiteral("/missing.fdb");
    connection.setDatabase(path);
    try {
        connection.connect();
        FAIL() << "connected to a missing file";
    } catch (const Error &error) {
        // The error names the file path that failed.
        EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
    }
    EXPECT_FALSE(connection.isConnected());
}

TEST(Connection, HostPathGoesToAServer)
{
    // Nothing listens on port 1: the remote provider answers, not the embedded engine.
    Connection connection;
    // A host/port: prefix before the path sends the connection to a server.
    connection.setDatabase(QStringLiteral("127.0.0.1/1:/srv/catalogue/Base.fdb"));
    try {
        connection.connect();
        FAIL() << "connected to a server that does not exist";
    } catch (const Error &error) {
        EXPECT_NE(std::string(error.what()).find("network"), std::string::npos) << error.what();
    }
}

TEST(Connection, FileHeldByAnotherProcessGivesAClearError)
{
    // The test needs the isql-fb tool to hold the file from a second process, and is skipped
    // without it.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        GTEST_SKIP() << "isql-fb is not installed";
    }
    const QString path = vimbrel::test::makeTempFolder(QStringLiteral("db")) + QStringLiteral("/held.fdb");
    {
        Connection creator;
        creator.setDatabase(path);
        creator.createDatabase();
    }
    Connection::ensureLockFolder(); // the other process shares our lock folder through the environment
    QProcess holder;
    holder.start(isql, { QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path });
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT 'attached' FROM RDB$DATABASE;\n");
    QByteArray output;
    // Output is read until isql prints "attached", which shows that it holds the file; each wait
    // gives up after 30 seconds without new output.
    while (!output.contains("attached") && holder.waitForReadyRead(30000)) {
        output += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("attached")) << output.constData();

    Connection connection;
    connection.setDatabase(path);
    try {
        connection.connect();
        ADD_FAILURE() << "opened a file another process holds";
    } catch (const Error &error) {
        EXPECT_NE(std::string(error.what()).find("another program has this file open"), std::string::npos)
            << error.what();
    }
    // Closing isql's input ends its session, after which the file can be opened here.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
    connection.connect(); // free again once the other process has gone
    EXPECT_TRUE(connection.isConnected());
}

TEST(Connection, QueriesOutlivingTheirConnectionReportIt)
{
    auto connection = std::make_unique<Connection>();
    connection->setDatabase(vimbrel::test::makeTempFolder(QStringLiteral("db")) + QStringLiteral("/gone.fdb"));
    connection->createDatabase();
    Query q(*connection);
    q.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.open();
    // Destroying the connection closes the query that used it, and opening the query again then
    // throws.
    connection.reset();
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.open(), Error);
}

TEST(Connection, LockFolderIsPrivateToTheUser)
{
    Connection::ensureLockFolder();
    // ensureLockFolder sets FIREBIRD_LOCK, which has to lie under the user's XDG_RUNTIME_DIR.
    const char *folder = std::getenv("FIREBIRD_LOCK");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(QString::fromLocal8Bit(folder).startsWith(QString::fromLocal8Bit(std::getenv("XDG_RUNTIME_DIR"))))
        << folder;
}
