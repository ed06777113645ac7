/*
 * Checks backupDatabase against a Firebird database that stays attached through m_live while it is
 * copied. Each test makes a fresh folder with live.fdb holding table T, adds rows through
 * insert(), backs up, and reads the copy back through names(), which opens its own Connection.
 * Folder listings confirm that only the expected files are left behind.
 */
#include "platform/db/Connection.h"
#include "platform/db/Maintenance.h"
#include "platform/db/Query.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vimbrel::db;

namespace {

const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("masterkey");

// A database that stays attached while it is backed up, as the open catalogue does.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = vimbrel::test::makeTempFolder(QStringLiteral("backup"));
        m_path = m_folder + QStringLiteral("/live.fdb");
        m_live.setDatabase(m_path);
        m_live.createDatabase();
        m_live.executeScript(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40));\n"));
    }

    // Reads NAME ordered by ID from the database at path over a new connection, so the copy is
    // read as a file of its own and not through m_live.
    static QStringList names(const QString &path)
    {
        Connection connection;
        connection.setDatabase(path);
        connection.connect();
        Query q(connection);
        q.setSql(QStringLiteral("SELECT NAME FROM T ORDER BY ID;"));
        QStringList result;
        for (q.open(); !q.eof(); q.next()) {
            result.append(q.field(0).asString());
        }
        q.close();
        return result;
    }

    // Each insert runs outside a unit, so its row is committed before any backup that follows.
    void insert(int id, const QString &name)
    {
        Query q(m_live);
        q.setSql(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (:ID, :NAME);"));
        q.setInteger(QStringLiteral("ID"), id);
        q.setString(QStringLiteral("NAME"), name);
        q.execSql();
    }

    QString m_folder;
    QString m_path;
    Connection m_live;
};

} // namespace

TEST_F(BackupTest, CopyOfAnAttachedDatabaseOpensAndHoldsTheCommittedRows)
{
    insert(1, QStringLiteral("first"));
    const QString target = m_folder + QStringLiteral("/copy.fdb");
    const BackupResult result = backupDatabase(m_path, target, kUser, kPassword);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(names(target), QStringList { QStringLiteral("first") });
    // The live database goes on working, and only the copy lies beside it.
    insert(2, QStringLiteral("second"));
    // Hidden files are listed too, so any leftover file, hidden or not, would break the match.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "copy.fdb", "live.fdb" }));
}

TEST_F(BackupTest, ReplacesAnOlderCopyWhole)
{
    insert(1, QStringLiteral("first"));
    const QString target = m_folder + QStringLiteral("/copy.fdb");
    ASSERT_TRUE(backupDatabase(m_path, target, kUser, kPassword).ok);
    insert(2, QStringLiteral("second"));
    // The second backup has to hold both rows, so the older copy is replaced as a whole.
    const BackupResult again = backupDatabase(m_path, target, kUser, kPassword);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(names(target), QStringList({ "first", "second" }));
}

TEST_F(BackupTest, RefusesTheSourceItselfAndKeepsATargetWhenTheSourceIsMissing)
{
    insert(1, QStringLiteral("first"));
    // The "/./" spelling still names the source file itself, and the backup is still refused.
    const BackupResult self = backupDatabase(m_path, m_folder + QStringLiteral("/./live.fdb"), kUser, kPassword);
    EXPECT_FALSE(self.ok);
    EXPECT_FALSE(self.error.isEmpty());
    EXPECT_EQ(names(m_path), QStringList { QStringLiteral("first") });

    const QString target = m_folder + QStringLiteral("/keep.fdb");
    QFile keep(target);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("older copy");
    keep.close();
    // A missing source fails without touching the existing target, whose bytes stay "older copy".
    const BackupResult missing = backupDatabase(m_folder + QStringLiteral("/none.fdb"), target, kUser, kPassword);
    EXPECT_FALSE(missing.ok);
    QFile read(target);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("older copy"));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "keep.fdb", "live.fdb" }));
}
