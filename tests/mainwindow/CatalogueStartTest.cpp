/*
 * Tests how the catalogue named at start-up is checked before use. checkDatabaseFile sorts a file
 * from its bytes alone into ok, cut short, not a database or missing. OpenCatalogueAtStart turns
 * each bad case into one plain message, leaves the file as it was and opens the catalogue picked
 * in the selection window instead. Message boxes are answered through a hook set in SetUp and
 * cleared in TearDown, and an event filter drives the selection window once it is shown. Further
 * tests cover the unclean-exit marker, which exists only while a catalogue is open, and the damage
 * check and repair it triggers on the next start.
 */
#include "catalogue/BaseUnit.h"
#include "mainwindow/FileNameEdit.h"
#include "mainwindow/SelectBase.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Maintenance.h"
#include "platform/db/Query.h"
#include "platform/skin/MessageBox.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"
#include "mainwindow/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vimbrel::db::FileCheck;

namespace {

QByteArray digest(const QString &path)
{
    // A hash of the whole file lets a test prove that not one byte changed, without keeping a copy
    // of the file.
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

QString copyOfTemplate(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function; a failed copy still
    // fails the test.
    EXPECT_TRUE(QFile::copy(vimbrel::test::TempCatalogue::templatePath(), path));
    // Owner read and write, so the tests can truncate and open the copies whatever the template's
    // own permissions are.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void truncateTo(const QString &path, qint64 size)
{
    QFile file(path);
    // Shrinking drops the file's tail and leaves the bytes before it unchanged.
    ASSERT_TRUE(file.resize(size));
}

// Marks a free page beyond the used ones as used in the first page inventory: the orphan page a crash inside a
// transaction leaves behind.
void orphanAPage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(20);
    // The page size is read little-endian from bytes 16 and 17 of the header.
    const int pageSize = quint8(header[16]) | (quint8(header[17]) << 8);
    // The page count comes from the file size, and the second-to-last page is taken: 8192-byte
    // pages in an 819200-byte file give 100 pages and page 98.
    const qint64 page = file.size() / pageSize - 2;
    // One bit per page, starting 28 bytes into the second page: page 98 lands on byte 8192 + 28 +
    // 12 = 8232, bit 98 % 8 = 2.
    const qint64 at = pageSize + 28 + page / 8;
    ASSERT_TRUE(file.seek(at));
    char bits = 0;
    ASSERT_EQ(file.read(&bits, 1), 1);
    // Stops if the bit is already clear, since the edit would then change nothing and the damage
    // tests would check nothing.
    ASSERT_NE(bits & (1 << (page % 8)), 0) << "the page is already in use";
    bits = char(bits & ~(1 << (page % 8)));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(&bits, 1), 1);
}

// Builds a database the engine accepts but which holds a single user table, INVOICES, and none of
// the catalogue's tables, so only a content check can reject it.
void makeForeignDatabase(const QString &path)
{
    vimbrel::db::Connection connection;
    connection.setDatabase(path);
    connection.createDatabase();
    connection.executeScript(QStringLiteral("CREATE TABLE INVOICES (ID INTEGER);"));
    connection.disconnect();
}

// The start-up's catalogue opening with message boxes answered by `answer` and the selection window driven by
// `choose` (an empty choice cancels it).
class CatalogueStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = vimbrel::test::makeTempFolder(QStringLiteral("start"));
        // Every message box is recorded and answered with the current `answer`, so a test can
        // change the answer between openings.
        vimbrel::skin::setMessageAnswerer([this](const QMessageBox &box) {
            messages.append(box.text());
            return answer;
        });
    }
    // Clears the hook so that this lambda, which captures the fixture, is not called once the
    // fixture is gone.
    void TearDown() override { vimbrel::skin::setMessageAnswerer({}); }

    // `file` is passed in and out: tests read it back to see which catalogue was finally opened.
    std::unique_ptr<TdmDark> open(QString &file)
    {
        // The window runs its own loop: the choice is made from inside it.
        auto chooseWhenShown = [this] {
            ++selectionsShown;
            if (choose.isEmpty()) {
                window.btnCancel->click();
                return;
            }
            window.pcNewDataBase->setCurrentWidget(window.tsUseExisting);
            window.feUseExisting->setFileName(choose);
            window.btnOk->click();
        };
        struct ShowWatch : QObject {
            std::function<void()> onShow;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show) {
                    // The choice is posted to run after the Show event has been handled, inside
                    // the loop the window runs itself.
                    QTimer::singleShot(0, this, onShow);
                }
                // Returning false lets the window handle every event, Show included, as usual.
                return false;
            }
        } watch;
        watch.onShow = chooseWhenShown;
        window.installEventFilter(&watch);
        auto module = OpenCatalogueAtStart(&window, file, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // The filter is removed before returning because `watch` is a local that dies with this
        // call.
        window.removeEventFilter(&watch);
        return module;
    }

    QString folder;
    TfrmSelectBase window;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList messages;
    QString choose;
    // Counts how often the selection window appeared, so a test can check it was offered exactly
    // once.
    int selectionsShown = 0;
};

} // namespace

TEST(CatalogueFileCheck, TellsWhatIsWrongWithTheFileBeforeAnyEngineOpensIt)
{
    const QString folder = vimbrel::test::makeTempFolder(QStringLiteral("check"));
    const QString good = copyOfTemplate(folder, QStringLiteral("good.fdb"));
    const qint64 size = QFileInfo(good).size();
    const QString half = copyOfTemplate(folder, QStringLiteral("half.fdb"));
    truncateTo(half, size / 2);
    const QString ragged = copyOfTemplate(folder, QStringLiteral("ragged.fdb"));
    // A cut of only 100 bytes must be caught as well as halving the file.
    truncateTo(ragged, size - 100);
    writeFile(folder + "/empty.fdb", "");
    writeFile(folder + "/photo.fdb", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(5000, 'x'));
    const struct {
        QString file;
        FileCheck::State state;
    } cases[] = {
        { good, FileCheck::Ok },
        { half, FileCheck::CutShort },
        { ragged, FileCheck::CutShort },
        { folder + "/empty.fdb", FileCheck::NotADatabase },
        { folder + "/photo.fdb", FileCheck::NotADatabase },
        { folder + "/none.fdb", FileCheck::Missing },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(vimbrel::db::checkDatabaseFile(c.file).state, c.state);
    }
    // A cut-short file also reports the size it should have: halving a 1,000,000-byte file must
    // still give an expectedSize of at least 750,000.
    EXPECT_GE(vimbrel::db::checkDatabaseFile(half).expectedSize, size * 3 / 4);
}

TEST_F(CatalogueStartTest, BadFileIsNamedInPlainWordsLeftUntouchedAndAnotherIsChosen)
{
    vimbrel::test::TempCatalogue good;
    const QString half = copyOfTemplate(folder, QStringLiteral("half.fdb"));
    truncateTo(half, QFileInfo(half).size() / 2);
    writeFile(folder + "/photo.fdb", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(5000, 'x'));
    makeForeignDatabase(folder + "/invoices.fdb");
    // The engine keeps counters in a database's header, so merely opening one rewrites that page: the foreign database
    // shows it is untouched by getting no table of ours.
    const struct {
        QString file;
        QString says;
    } cases[] = {
        { half, QStringLiteral("The catalogue %1 is incomplete: the file has been cut short.") },
        { folder + "/photo.fdb", QStringLiteral("The file %1 is not a Vimbrel catalogue.") },
        { folder + "/invoices.fdb", QStringLiteral("The file %1 is not a Vimbrel catalogue.") },
        { folder + "/gone.fdb", QStringLiteral("The catalogue %1 does not exist.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        messages.clear();
        selectionsShown = 0;
        // Taken before opening, so the comparison at the end shows the start-up wrote nothing to
        // the bad file.
        const QByteArray before = digest(c.file);
        // The selection window will pick the good catalogue, so each bad file must end with that
        // one open.
        choose = good.path();
        QString file = c.file;
        auto module = open(file);
        ASSERT_TRUE(module);
        EXPECT_EQ(file, good.path());
        EXPECT_EQ(window.DatabaseInUse, good.path());
        ASSERT_EQ(messages.size(), 1);
        // The message must start with the case's text, with the bad file's path filled in.
        EXPECT_TRUE(messages[0].startsWith(c.says.arg(c.file))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String("Choose another catalogue")));
        EXPECT_EQ(selectionsShown, 1);
        if (c.file.endsWith(QLatin1String("invoices.fdb"))) {
            vimbrel::db::Connection foreign;
            foreign.setDatabase(c.file);
            foreign.connect();
            vimbrel::db::Query tables(foreign);
            tables.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
            tables.open();
            // Only INVOICES, the table it was made with, is there.
            EXPECT_EQ(tables.field(0).asInteger(), 1);
        } else {
            EXPECT_EQ(digest(c.file), before);
        }
        // A refused file must not be left with an unclean-exit marker, which would trigger a
        // damage check on a later start.
        EXPECT_FALSE(QFileInfo::exists(TdmDark::UncleanExitMarker(c.file)));
    }
}

TEST_F(CatalogueStartTest, NothingChosenAfterABadFileOpensNothing)
{
    writeFile(folder + "/photo.fdb", "not a catalogue at all");
    QString file = folder + "/photo.fdb";
    // An empty choice makes the selection window cancel.
    choose.clear();
    EXPECT_FALSE(open(file));
    // When nothing opens, `file` still names the file that was refused.
    EXPECT_EQ(file, folder + "/photo.fdb");
    EXPECT_EQ(selectionsShown, 1);
    EXPECT_EQ(readFile(file), "not a catalogue at all");
}

TEST_F(CatalogueStartTest, MarkerLivesWhileTheCatalogueIsOpenAndACleanCloseRemovesIt)
{
    vimbrel::test::TempCatalogue catalogue;
    QString file = catalogue.path();
    {
        auto module = open(file);
        ASSERT_TRUE(module);
        EXPECT_TRUE(QFileInfo::exists(TdmDark::UncleanExitMarker(file)));
    }
    // Destroying the module at the end of the block is the clean close that removes the marker.
    EXPECT_FALSE(QFileInfo::exists(TdmDark::UncleanExitMarker(file)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CatalogueStartTest, DamageAfterAnUncleanExitIsFoundAndRepairedIntoANewFile)
{
    vimbrel::test::TempCatalogue catalogue;
    catalogue.open();
    catalogue.exec(QStringLiteral("INSERT INTO CATEGORIES (NAME, PARENTID) VALUES ('Holidays', 0)"));
    catalogue.close();
    QString file = catalogue.path();
    // The page is orphaned after the catalogue is closed, so the engine does not have the file
    // open while its bytes are edited.
    orphanAPage(file);
    const auto stillDamaged = [](const QString &path) {
        return vimbrel::db::validateDatabase(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")).damaged;
    };

    // Without the marker the last session ended cleanly: nothing is checked.
    auto module = open(file);
    ASSERT_TRUE(module);
    module.reset();
    EXPECT_TRUE(messages.isEmpty());

    // An empty marker file is enough for the start-up to treat the last session as unclean.
    writeFile(TdmDark::UncleanExitMarker(file), "");
    // Declining the repair still opens the catalogue, gives one message reporting the damage, and
    // leaves the file damaged.
    answer = QMessageBox::No;
    module = open(file);
    ASSERT_TRUE(module);
    module.reset();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("Vimbrel was not closed properly last time, and a check of the catalogue %1 found damage:")
            .arg(file)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QLatin1String("page warnings"))) << messages[0].toStdString();
    EXPECT_TRUE(stillDamaged(file));

    messages.clear();
    writeFile(TdmDark::UncleanExitMarker(file), "");
    // Accepting the repair gives a second message naming where the damaged file was kept. `file`
    // still names the same path, which now holds the rebuilt catalogue.
    answer = QMessageBox::Yes;
    module = open(file);
    ASSERT_TRUE(module);
    EXPECT_EQ(file, catalogue.path());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(
        QStringLiteral("The catalogue %1 has been repaired. The damaged file is kept as:\n").arg(file)))
        << messages[1].toStdString();
    // The kept file's path is the text after the first newline of the message.
    const QString keptAs = messages[1].section(QLatin1Char('\n'), 1);
    EXPECT_TRUE(stillDamaged(keptAs));
    // The rebuilt catalogue holds the rows and is clean.
    {
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        module->zMyQuery.close();
        module->zMyQuery.setSql(QStringLiteral("SELECT NAME FROM CATEGORIES"));
        module->zMyQuery.open();
        ASSERT_FALSE(module->zMyQuery.eof());
        EXPECT_EQ(module->zMyQuery.field(0).asString(), QStringLiteral("Holidays"));
        module->zMyQuery.close();
    }
    module.reset();
    // Once the module is released, the rebuilt file validates clean and its marker is gone.
    EXPECT_FALSE(stillDamaged(file));
    EXPECT_FALSE(QFileInfo::exists(TdmDark::UncleanExitMarker(file)));
    const QStringList left = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString(); // the catalogue and the damaged file, no leftovers
}
