/*
 * Tests the registry layer. A Hive holds a tree of keys and typed values stored in a JSON file,
 * and each Registry is a cursor over one hive with one open key that reads and writes relative to
 * it. The first tests cover case-free path and name lookup, each value type, deletions and
 * numbered lists. Later ones cover per-root hives shared across the process and concurrent
 * writers. Recovery from damaged files, cleanup of leftover temporary files and saves that replace
 * the file whole, even when the writer is killed or runs out of room, come last.
 */
#include "platform/registry/Registry.h"
#include "support/SizeLimitedChild.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vimbrel::registry;
using vimbrel::test::ChildResult;

namespace {

QString hiveFile()
{
    // Each call makes a fresh folder, so every test starts from a file that does not yet exist.
    return vimbrel::test::makeTempFolder(QStringLiteral("hive")) + QStringLiteral("/hive.json");
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(Registry, OpensKeysByAbsoluteAndRelativePathWithoutCase)
{
    Registry reg(Hive::open(hiveFile()));
    // Without create, opening fails on an empty hive; with create, the whole chain of keys is
    // made.
    EXPECT_FALSE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", false));
    ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", true));
    EXPECT_EQ(reg.currentPath(), u"Software\\Kestrane\\Vimbrel");
    ASSERT_TRUE(reg.openKey(u"History", true));
    EXPECT_EQ(reg.currentPath(), u"Software\\Kestrane\\Vimbrel\\History");
    // currentPath() keeps the spelling used to open the key, while keyNames() gives the stored
    // spelling History.
    ASSERT_TRUE(reg.openKey(u"\\SOFTWARE\\kestrane\\VIMBREL", false));
    EXPECT_EQ(reg.currentPath(), u"SOFTWARE\\kestrane\\VIMBREL");
    EXPECT_EQ(reg.keyNames(), QStringList { QStringLiteral("History") });
    EXPECT_TRUE(reg.keyExists(u"history"));
    EXPECT_TRUE(reg.keyExists(u"\\software\\KESTRANE"));
    EXPECT_FALSE(reg.keyExists(u"Other"));
    // A failed open keeps the key that was open.
    EXPECT_FALSE(reg.openKey(u"\\Nowhere", false));
    EXPECT_EQ(reg.currentPath(), u"SOFTWARE\\kestrane\\VIMBREL");
    // With no key open, the path is empty.
    reg.closeKey();
    EXPECT_EQ(reg.currentPath(), QString());
}

TEST(Registry, ReadsAndWritesEachTypeAndGivesDefaultsForMismatches)
{
    const QString file = hiveFile();
    // The text mixes backslashes, quotes, separators, a line break and non-Latin characters. The
    // blob holds a zero byte and high bytes, so neither relies on plain text.
    const QString text = QStringLiteral("C:\\a\\b \"q\" ;, = \n line two \u00e9\u4e2d");
    const QByteArray blob("\x00\x01\xff\x80", 4);
    {
        // This Registry is gone before the file is opened a second time, and the values must come
        // back from there.
        Registry reg(Hive::open(file));
        ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", true));
        EXPECT_TRUE(reg.writeString(u"Text", text));
        EXPECT_TRUE(reg.writeInteger(u"Number", -123456));
        EXPECT_TRUE(reg.writeBool(u"Flag", true));
        EXPECT_TRUE(reg.writeBinaryData(u"Blob", blob));
        EXPECT_TRUE(reg.writeFloat(u"Zoom", 1.25));
        // An empty name stores the key's unnamed value, listed last as an empty string.
        EXPECT_TRUE(reg.writeString(u"", QStringLiteral("default value")));
        // Writing TEXT replaces Text in place, so valueNames keeps six entries with Text first in
        // its first spelling.
        EXPECT_TRUE(reg.writeString(u"TEXT", text)); // same value, letter case aside
    }
    Registry reg(Hive::open(file));
    ASSERT_TRUE(reg.openKeyReadOnly(u"\\software\\kestrane\\vimbrel"));
    EXPECT_EQ(reg.valueNames(),
        (QStringList { QStringLiteral("Text"), QStringLiteral("Number"), QStringLiteral("Flag"), QStringLiteral("Blob"),
            QStringLiteral("Zoom"), QString() }));
    EXPECT_EQ(reg.readString(u"text"), text);
    EXPECT_EQ(reg.readInteger(u"NUMBER"), -123456);
    EXPECT_TRUE(reg.readBool(u"flag"));
    EXPECT_EQ(reg.readBinaryData(u"blob"), blob);
    EXPECT_DOUBLE_EQ(reg.readFloat(u"zoom"), 1.25);
    EXPECT_EQ(reg.readString(u""), u"default value");
    EXPECT_EQ(reg.dataType(u"Number"), ValueType::Integer);
    EXPECT_FALSE(reg.dataType(u"Absent").has_value());
    // Another type, or nothing, reads as the default.
    EXPECT_EQ(reg.readInteger(u"Text", 7), 7);
    EXPECT_EQ(reg.readString(u"Number", QStringLiteral("d")), u"d");
    EXPECT_DOUBLE_EQ(reg.readFloat(u"Blob", 2.5), 2.5);
    EXPECT_FALSE(reg.readBool(u"Absent"));
    // Read-only keys refuse writes.
    EXPECT_FALSE(reg.writeInteger(u"Number", 1));
    EXPECT_FALSE(reg.deleteValue(u"Number"));
    EXPECT_EQ(reg.readInteger(u"Number"), -123456);
}

TEST(Registry, DeletesValuesAndKeysWithTheirSubkeys)
{
    Registry reg(Hive::open(hiveFile()));
    // Creates A, B and C at once; x goes into C.
    ASSERT_TRUE(reg.openKey(u"\\A\\B\\C", true));
    reg.writeInteger(u"x", 1);
    ASSERT_TRUE(reg.openKey(u"\\A", false));
    reg.writeInteger(u"y", 2);
    EXPECT_TRUE(reg.hasSubKeys());
    // The first delete matches y without case; the second finds nothing and fails.
    EXPECT_TRUE(reg.deleteValue(u"Y"));
    EXPECT_FALSE(reg.deleteValue(u"y"));
    // Deleting B takes C and its value with it, leaving A without subkeys.
    EXPECT_TRUE(reg.deleteKey(u"b"));
    EXPECT_FALSE(reg.keyExists(u"\\A\\B\\C"));
    EXPECT_FALSE(reg.hasSubKeys());
    EXPECT_FALSE(reg.deleteKey(u"b"));
}

TEST(Registry, NumberedListsAreRewrittenWhole)
{
    const QString file = hiveFile();
    {
        Registry reg(Hive::open(file));
        ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", true));
        // The list becomes a subkey whose values are named 0, 1, 2, ... in list order.
        ASSERT_TRUE(reg.writeNumberedList(
            u"Vals0", { QStringLiteral("16:9"), QStringLiteral("4:3"), QStringLiteral("3:2"), QStringLiteral("1:1") }));
        ASSERT_TRUE(reg.openKey(u"Vals0", false));
        // A stray value and a Nested subkey are added so the next write can show they are dropped.
        reg.writeString(u"stray", QStringLiteral("from elsewhere"));
        ASSERT_TRUE(reg.openKey(u"Nested", true));
        reg.closeKey();
        ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", false));
        // The shorter list replaces the subkey whole: only 0 and 1 remain, the empty string is
        // kept as an element, and Nested is gone.
        ASSERT_TRUE(reg.writeNumberedList(u"Vals0", { QStringLiteral("5:4"), QString() }));
        // An empty name is refused.
        EXPECT_FALSE(reg.writeNumberedList(u"", { QStringLiteral("would clear the open key") }));
    }
    Registry reg(Hive::open(file));
    ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel\\Vals0", false));
    EXPECT_EQ(reg.valueNames(), (QStringList { QStringLiteral("0"), QStringLiteral("1") }));
    EXPECT_FALSE(reg.hasSubKeys());
    ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", false));
    EXPECT_EQ(reg.readNumberedList(u"vals0"), (QStringList { QStringLiteral("5:4"), QString() }));
    EXPECT_TRUE(reg.readNumberedList(u"Missing").isEmpty());
}

TEST(Registry, ProcessHiveLivesInTheConfigFolderAndIsShared)
{
    // One shared hive per root: two CurrentUser calls give the same pointer, and ClassesRoot gives
    // another.
    const auto user = Hive::forRoot(RootKey::CurrentUser);
    EXPECT_EQ(user, Hive::forRoot(RootKey::CurrentUser));
    EXPECT_NE(user, Hive::forRoot(RootKey::ClassesRoot));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(user->fileName().startsWith(config + QStringLiteral("/Kestrane/Vimbrel/")));
    // The config location lies under the test environment's home folder, so these writes stay
    // inside it.
    EXPECT_TRUE(config.startsWith(vimbrel::test::homeFolder()));

    {
        // Both default-constructed objects use the current-user hive, as the later check against
        // user->fileName() shows.
        Registry writer;
        ASSERT_TRUE(writer.openKey(u"\\Software\\Kestrane\\Vimbrel\\Shared", true));
        writer.writeString(u"Seen", QStringLiteral("yes"));
        // A second object sees the value before anything is saved.
        Registry reader;
        ASSERT_TRUE(reader.openKeyReadOnly(u"\\Software\\Kestrane\\Vimbrel\\Shared"));
        EXPECT_EQ(reader.readString(u"Seen"), u"yes");
    }
    // By the end of the block the value has reached the file, read back here through a separate
    // Hive::open.
    ASSERT_TRUE(QFile::exists(user->fileName()));
    Registry fresh(Hive::open(user->fileName()));
    ASSERT_TRUE(fresh.openKeyReadOnly(u"\\Software\\Kestrane\\Vimbrel\\Shared"));
    EXPECT_EQ(fresh.readString(u"Seen"), u"yes");
}

TEST(Registry, ThreadsWritingThroughTheirOwnObjectsLoseNothing)
{
    const QString file = hiveFile();
    const auto hive = Hive::open(file);
    constexpr int kThreads = 6;
    constexpr int kValues = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread owns a Registry over the one shared hive and writes its own key, T0 to T5.
        // It flushes every 50 values and rewrites the same numbered list each round, so rewrites
        // and flushes from different threads overlap.
        threads.emplace_back([hive, t] {
            Registry reg(hive);
            const QString key = QStringLiteral("\\Software\\Kestrane\\Vimbrel\\T%1").arg(t);
            for (int i = 0; i < kValues; ++i) {
                reg.openKey(key, true);
                reg.writeInteger(QString::number(i), t * 1000 + i);
                if (i % 50 == 0) {
                    reg.flush();
                }
                reg.writeNumberedList(u"List", { QString::number(i), QString::number(i) });
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(hive->flush());
    Registry reg(Hive::open(file));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(reg.openKeyReadOnly(QStringLiteral("\\Software\\Kestrane\\Vimbrel\\T%1").arg(t)));
        // List is a subkey, not a value, so each key holds exactly the 200 integers. The list must
        // hold the last round's pair, 199 and 199.
        EXPECT_EQ(reg.valueNames().size(), kValues);
        EXPECT_EQ(reg.readInteger(QString::number(kValues - 1)), t * 1000 + kValues - 1);
        const QString last = QString::number(kValues - 1);
        EXPECT_EQ(reg.readNumberedList(u"List"), (QStringList { last, last }));
    }
}

namespace {

void writeText(const QString &file, const QByteArray &text)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QStringList damagedCopies(const QString &file)
{
    const QFileInfo info(file);
    // Finds the copies set aside for the file, named after it with a .damaged- suffix and sorted
    // by name.
    return info.absoluteDir().entryList({ info.fileName() + QStringLiteral(".damaged-*") }, QDir::Files, QDir::Name);
}

} // namespace

TEST(Registry, UnreadableFilesAreEachKeptAsideAndReplacedByAValidOne)
{
    const QString file = hiveFile();
    // A truncated document and one that is not JSON at all.
    const QByteArray damage[] = { "{\"vimbrelRegistry\": 1, \"root\": {\"keys\": [ trunc", "not json at all" };
    for (const QByteArray &bytes : damage) {
        writeText(file, bytes);
        // Each damaged file opens as an empty tree, is copied aside, and is replaced once the new
        // value is saved.
        Registry reg(Hive::open(file));
        EXPECT_TRUE(reg.keyNames().isEmpty());
        ASSERT_TRUE(reg.openKey(u"\\K", true));
        reg.writeInteger(u"v", 3);
    }
    // The second damage did not overwrite the copy of the first.
    const QStringList copies = damagedCopies(file);
    ASSERT_EQ(copies.size(), 2);
    const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    QFile first(folder + copies[0]);
    QFile second(folder + copies[1]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    // Different contents show the second copy did not overwrite the first.
    EXPECT_NE(first.readAll(), second.readAll());
    Registry reg(Hive::open(file));
    ASSERT_TRUE(reg.openKeyReadOnly(u"\\K"));
    EXPECT_EQ(reg.readInteger(u"v"), 3);
    // Opening the now valid file sets nothing new aside.
    EXPECT_EQ(damagedCopies(file).size(), 2);
}

TEST(Registry, ABadValueFallsBackAloneAndTheRepairIsToldOnce)
{
    const QString file = hiveFile();
    // The document parses as JSON but some entries do not fit: an integer given as text, binary
    // data given as a number, a key without a name and a key that is not an object. These are
    // dropped one by one while the rest loads.
    writeText(file, R"({"vimbrelRegistry": 1, "root": {"name": "", "values": [], "keys": [
        {"name": "Software", "values": [], "keys": [
          {"name": "Vimbrel", "values": [
            {"name": "DataBaseFileName", "type": "string", "data": "/home/ann/Base.fdb"},
            {"name": "CashSize", "type": "integer", "data": "many"},
            {"name": "ThumbQuality", "type": "integer", "data": 3},
            {"name": "ProgState", "type": "binary", "data": 17}],
           "keys": [
            {"name": "History", "values": [{"name": "0", "type": "string", "data": "/photos/"}], "keys": []},
            {"values": [], "keys": []},
            "not a key"]}]}]}})");
    const auto hive = Hive::open(file);
    // Returns the path of the copy of the original once; the next call gets an empty string.
    const QString copy = hive->takeRepairedCopy();
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_TRUE(hive->takeRepairedCopy().isEmpty());
    EXPECT_EQ(damagedCopies(file), QStringList(QFileInfo(copy).fileName()));
    {
        Registry reg(hive);
        ASSERT_TRUE(reg.openKeyReadOnly(u"\\Software\\Vimbrel"));
        EXPECT_EQ(reg.readString(u"DataBaseFileName"), QStringLiteral("/home/ann/Base.fdb"));
        EXPECT_EQ(reg.readInteger(u"ThumbQuality", 2), 3);
        // CashSize was dropped, so the default 100 is read.
        EXPECT_EQ(reg.readInteger(u"CashSize", 100), 100);
        EXPECT_FALSE(reg.valueExists(u"ProgState"));
        EXPECT_EQ(reg.keyNames(), QStringList(QStringLiteral("History")));
        ASSERT_TRUE(reg.openKeyReadOnly(u"History"));
        EXPECT_EQ(reg.readString(u"0"), QStringLiteral("/photos/"));
    }
    // The repaired tree is saved without being changed, so the next start finds nothing to repair.
    ASSERT_TRUE(hive->flush());
    // Reopened, the saved file needs no repair, and no second copy appears.
    EXPECT_TRUE(Hive::open(file)->takeRepairedCopy().isEmpty());
    EXPECT_EQ(damagedCopies(file).size(), 1);
}

TEST(Registry, TemporaryFilesOfAKilledWriterAreRemovedAtTheNextStart)
{
    const QString file = hiveFile();
    writeText(file, R"({"vimbrelRegistry": 1, "root": {"name": "", "values": [], "keys": []}})");
    const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    // The two names with a six-character suffix after the hive file name are removed. The .old
    // file, the damaged copy and another file's temporary file stay.
    for (const char *name : { "hive.json.Ab3dE9", "hive.json.zzzzzz", "hive.json.old", "hive.json.damaged-20260101",
             "other.json.Ab3dE9" }) {
        writeText(folder + QLatin1String(name), "x");
    }
    // The open alone triggers the cleanup; the returned hive is not needed.
    Hive::open(file);
    const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left,
        QStringList({ QStringLiteral("hive.json"), QStringLiteral("hive.json.damaged-20260101"),
            QStringLiteral("hive.json.old"), QStringLiteral("other.json.Ab3dE9") }));
}

// A writer killed at an arbitrary moment of its saves leaves a file that holds one whole save.
TEST(Registry, KilledWriterNeverLeavesAHalfWrittenFile)
{
    const QString file = hiveFile();
    // The child sends one byte after each completed save, so the parent knows how many saves
    // finished.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child loops forever. It leaves only by being killed or through _exit, which skips the
    // exit handlers inherited from the test process.
    if (child == 0) {
        close(ready[0]);
        const auto hive = Hive::open(file);
        Registry reg(hive);
        reg.openKey(u"\\Software\\Kestrane\\Vimbrel", true);
        const QString block(20000, QLatin1Char('x'));
        for (int generation = 1;; ++generation) {
            // Every save holds Generation together with that many blocks.
            reg.writeInteger(u"Generation", generation);
            // A save of generation g therefore holds g + 1 values, the count checked at the end.
            reg.writeString(QStringLiteral("Block%1").arg(generation), block);
            hive->save();
            const char tick = 1;
            if (write(ready[1], &tick, 1) != 1) {
                _exit(1);
            }
        }
    }
    close(ready[1]);
    // Let several saves complete, then kill the writer during its next one.
    char tick = 0;
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(read(ready[0], &tick, 1), 1);
    }
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the file is read.
    waitpid(child, &status, 0);
    close(ready[0]);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonParseError error {};
    // The file must parse in full, and opening it must set no damaged copy aside.
    QJsonDocument::fromJson(f.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    Registry reg(Hive::open(file));
    EXPECT_TRUE(damagedCopies(file).isEmpty());
    ASSERT_TRUE(reg.openKeyReadOnly(u"\\Software\\Kestrane\\Vimbrel"));
    const int generation = reg.readInteger(u"Generation");
    // At least the 25 reported saves are present, and the value count matches the stored
    // generation, so the file holds one whole save, not a mix.
    EXPECT_GE(generation, 25);
    EXPECT_EQ(reg.valueNames().size(), generation + 1);
}

// A save that runs out of room (a full disk, a file-size limit) fails and leaves the old file as it was.
TEST(Registry, SaveCutShortFailsAndLeavesTheOldFileWhole)
{
    const QString file = hiveFile();
    const auto hive = Hive::open(file);
    Registry reg(hive);
    ASSERT_TRUE(reg.openKey(u"\\Software\\Kestrane\\Vimbrel", true));
    reg.writeString(u"Kept", QStringLiteral("old settings"));
    ASSERT_TRUE(hive->save());
    const QByteArray before = fileBytes(file);

    // The 100000-character value cannot fit within 4096 bytes over the old size, so the save must
    // fail. The bytes on disk must stay those of the first save.
    reg.writeString(u"Large", QString(100000, QLatin1Char('x')));
    EXPECT_EQ(
        vimbrel::test::runUnderFileSizeLimit(before.size() + 4096, [&] { return hive->save(); }), ChildResult::False);
    EXPECT_EQ(fileBytes(file), before);
}
