/*
 * Tests MainSettings against a registry hive kept in a file: values are written through one
 * Registry, then read back through a new Registry opened on the same file. readFrom starts from
 * the defaults for a fixed data folder before calling read, so a value that is missing or stored
 * with the wrong type keeps its default. The tests cover an empty key, a full round trip, the
 * fixed 52-byte ProgState layout, the rewriting of the list subkeys, reads of mistyped values and
 * the derived values. Each write happens inside its own block, so the writing Registry is
 * destroyed before the file is opened again.
 */
#include "mainwindow/MainSettings.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using vimbrel::mainwindow::MainSettings;
using vimbrel::mainwindow::ProgState;
using vimbrel::registry::Hive;
using vimbrel::registry::Registry;

namespace {

const QString kDataFolder = QStringLiteral("/home/ann/Documents/Kestrane/Vimbrel/");

QString hiveFile()
{
    return vimbrel::test::makeTempFolder(QStringLiteral("settings")) + QStringLiteral("/user.reg");
}

// Overlays whatever the stored key holds onto the defaults, so the result always has every field
// set.
MainSettings readFrom(const QString &file)
{
    Registry registry(Hive::open(file));
    MainSettings s = MainSettings::defaults(kDataFolder);
    s.read(registry);
    return s;
}

// A value for every setting that differs from its default.
MainSettings everyValueChanged()
{
    MainSettings s = MainSettings::defaults(kDataFolder);
    s.DataBaseFileName = QStringLiteral("/srv/photos/catalogue.fdb");
    s.AutoUpdateOnStart = false;
    s.State.windowState = 2;
    s.State.left = -8;
    s.State.top = 20;
    s.State.width = 1400;
    s.State.height = 900;
    s.State.upHeight = 500;
    s.State.rightWidth = 300;
    s.State.leftWidth = 280;
    s.State.leftShown = false;
    s.State.rightShown = true;
    // Four left-tab flags and three right-tab flags; ProgStateBytesFollowTheStoredLayout shows
    // these seven, with the two shown flags, filling nine bytes.
    s.State.leftTabs = { false, true, true, true };
    s.State.rightTabs = { true, true, false };
    s.State.rightPage = 1;
    s.State.leftPage = 2;
    s.AntialiasingThumbEnabled = false;
    s.AntialiasingTextEnabled = false;
    s.ShowHalo = false;
    s.ShowCaptionsText = false;
    s.ShowTypeCaptionsText = false;
    s.SmoothThumb = false;
    s.CapRValue = 1;
    s.CapGValue = 2;
    s.CapBValue = 3;
    s.HaloRValue = 4;
    s.HaloGValue = 5;
    s.HaloBValue = 6;
    s.ThumbQuality = 4;
    s.CashSize = 250;
    s.CapFontName = QStringLiteral("DejaVu Serif");
    s.LanguagesPath = QStringLiteral("/opt/lang/");
    s.LanguageFile = QStringLiteral("French.lng");
    // Holds a backslash and a non-Latin character, so the round trip also checks string encoding;
    // the test compares it on its own.
    s.CrrSelection = QStringLiteral("Trips\\Île de Ré");
    s.SelectionType = 1;
    s.CapFontStyle = { 1, 0, 1, 0 };
    s.LoadingPriority = 4;
    s.ShowAnimation = 2;
    s.ConfirmDelete = false;
    s.UseRecycleBin = false;
    s.CategoryDel = 2;
    s.CategoryUseRecycleBin = false;
    s.SearchDel = 1;
    s.SearchUseRecycleBin = false;
    s.ImageBoardDel = 2;
    s.ImageBoardUseRecycleBin = false;
    s.AutoSaveEXIF = false;
    s.AutoSaveIPTC = false;
    s.LastInfoTab = 2;
    s.ThumbSize = 200;
    s.AutoRotateByEXIFInfo = true;
    s.FoldersSortVal = 7;
    s.AlbumsSortVal = 12;
    s.TimeLineSortVal = 4;
    s.SearchSortVal = 11;
    s.Is3DViewVisible = true;
    s.History = { QStringLiteral("/home/ann/Pictures/"), QStringLiteral("/media/card/") };
    s.Vals0 = { QStringLiteral("3:2"), QStringLiteral("4:3"), QStringLiteral("16:9") };
    s.DataBaseNames = { QStringLiteral("/srv/photos/catalogue.fdb") };
    return s;
}

} // namespace

TEST(MainSettings, EmptyKeyGivesDefaultsAndWritesEveryValue)
{
    const QString file = hiveFile();
    const MainSettings read = readFrom(file);
    EXPECT_EQ(read, MainSettings::defaults(kDataFolder));
    // The default catalogue path is the data folder with Base.fdb appended.
    EXPECT_EQ(read.DataBaseFileName, kDataFolder + "Base.fdb");

    {
        Registry registry(Hive::open(file));
        ASSERT_TRUE(read.write(registry));
    }
    Registry check(Hive::open(file));
    ASSERT_TRUE(check.openKeyReadOnly(QString::fromLatin1(MainSettings::kKey)));
    // Every value of the table but the default languages folder, which is never written back.
    EXPECT_EQ(check.valueNames().size(), 42);
    EXPECT_FALSE(check.valueExists(u"LanguagesPath"));
    // ProgState is stored as one binary value of exactly 52 bytes rather than as separate values.
    EXPECT_EQ(check.readBinaryData(u"ProgState").size(), 52);
    EXPECT_EQ(check.readBinaryData(u"CapFontStyle"), QByteArray(4, '\0'));
    EXPECT_TRUE(check.keyExists(u"History"));
    EXPECT_TRUE(check.keyExists(u"Vals0"));
    EXPECT_TRUE(check.keyExists(u"DataBaseNames"));
}

TEST(MainSettings, EveryValueSurvivesWriteAndRead)
{
    const QString file = hiveFile();
    const MainSettings written = everyValueChanged();
    {
        Registry registry(Hive::open(file));
        ASSERT_TRUE(written.write(registry));
    }
    const MainSettings read = readFrom(file);
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.State, written.State);
    EXPECT_EQ(read.CrrSelection, written.CrrSelection);
}

TEST(MainSettings, ProgStateOfAnotherLengthIsDeletedAndLayoutKept)
{
    // An empty value and values one byte short and one byte long are all rejected. On read the
    // value is deleted and State keeps its default, while ThumbSize, written beside it, is still
    // read.
    for (const int length : { 0, 51, 53 }) {
        const QString file = hiveFile();
        {
            Registry registry(Hive::open(file));
            ASSERT_TRUE(registry.openKey(QString::fromLatin1(MainSettings::kKey), true));
            ASSERT_TRUE(registry.writeBinaryData(u"ProgState", QByteArray(length, '\1')));
            ASSERT_TRUE(registry.writeInteger(u"ThumbSize", 90));
        }
        const MainSettings read = readFrom(file);
        EXPECT_EQ(read.State, ProgState()) << length;
        EXPECT_EQ(read.ThumbSize, 90) << length;
        Registry check(Hive::open(file));
        ASSERT_TRUE(check.openKeyReadOnly(QString::fromLatin1(MainSettings::kKey)));
        EXPECT_FALSE(check.valueExists(u"ProgState")) << length;
    }
}

TEST(MainSettings, ProgStateBytesFollowTheStoredLayout)
{
    ProgState s;
    s.windowState = 2;
    s.left = -5;
    s.leftWidth = 0x01020304;
    s.rightShown = true;
    s.leftTabs = { true, false, true, false };
    s.rightTabs = { false, true, false };
    s.rightPage = 2;
    s.leftPage = 3;
    // Layout: windowState is one byte, followed by three zero bytes. The seven 32-bit
    // little-endian values from left to leftWidth take bytes 4–31, so left = -5 becomes fb ff ff
    // ff. The nine flag bytes run from 32 to 40, then come three zero bytes, then rightPage at 44
    // and leftPage at 48.
    const QByteArray bytes = s.encode();
    ASSERT_EQ(bytes.size(), 52);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes.mid(1, 3), QByteArray(3, '\0'));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\xfb\xff\xff\xff", 4));
    EXPECT_EQ(bytes.mid(28, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.mid(32, 9), QByteArray("\x01\x01\x01\x00\x01\x00\x00\x01\x00", 9));
    EXPECT_EQ(bytes.mid(41, 3), QByteArray(3, '\0'));
    EXPECT_EQ(bytes.mid(44, 4), QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(48, 4), QByteArray("\x03\x00\x00\x00", 4));
    EXPECT_EQ(ProgState::decode(bytes), s);
}

// The second write has fewer items, so the stale names 1 to 3 under History must be removed. An
// empty Vals0 leaves its key in place with no values.
TEST(MainSettings, ListsAreRewrittenWhole)
{
    const QString file = hiveFile();
    MainSettings s = everyValueChanged();
    s.History = { "a", "b", "c", "d" };
    {
        Registry registry(Hive::open(file));
        ASSERT_TRUE(s.write(registry));
    }
    s.History = { "x" };
    s.Vals0.clear();
    {
        Registry registry(Hive::open(file));
        ASSERT_TRUE(s.write(registry));
    }
    Registry check(Hive::open(file));
    ASSERT_TRUE(check.openKeyReadOnly(QString::fromLatin1(MainSettings::kHistoryKey)));
    EXPECT_EQ(check.valueNames(), QStringList { "0" });
    EXPECT_EQ(check.readString(u"0"), "x");
    ASSERT_TRUE(check.openKeyReadOnly(QString::fromLatin1(MainSettings::kAspectKey)));
    EXPECT_TRUE(check.valueNames().isEmpty());
}

TEST(MainSettings, ValuesOfAnotherTypeKeepTheirDefault)
{
    const QString file = hiveFile();
    {
        Registry registry(Hive::open(file));
        ASSERT_TRUE(registry.openKey(QString::fromLatin1(MainSettings::kKey), true));
        registry.writeString(u"ThumbSize", "big");
        registry.writeInteger(u"CapFontName", 3);
        registry.writeString(u"CapFontStyle", "bold");
        // 258 is 0x102, so keeping only its low byte leaves 2.
        registry.writeInteger(u"CategoryDel", 258); // stored as an 8-bit value
    }
    const MainSettings read = readFrom(file);
    // A string where an integer is expected, an integer where a string is expected, and a string
    // where binary is expected are all ignored. ThumbSize therefore stays 120 and the font stays
    // Arial.
    EXPECT_EQ(read.ThumbSize, 120);
    EXPECT_EQ(read.CapFontName, "Arial");
    EXPECT_EQ(read.CapFontStyle, (std::array<std::uint8_t, 4> { 0, 0, 0, 0 }));
    // 2 differs from the default, because everyValueChanged uses it as a changed value, so this
    // shows the truncated integer was read rather than skipped.
    EXPECT_EQ(read.CategoryDel, 2);
}

TEST(MainSettings, DerivedValues)
{
    MainSettings s = MainSettings::defaults(kDataFolder);
    // With the default LanguagesPath, the folder is built as the given program folder followed by
    // Languages/.
    EXPECT_EQ(s.languagesFolder("/opt/vimbrel/"), "/opt/vimbrel/Languages/");
    s.LanguagesPath = "/x/lang"; // used exactly as stored
    EXPECT_EQ(s.languagesFolder("/opt/vimbrel/"), "/x/lang");

    // The edge is 64 doubled once per quality step, with quality clamped to 0..5. So -1 gives 64,
    // 2 gives 256, and 5 or 9 gives 2048.
    const std::pair<int, int> edges[] = { { -1, 64 }, { 0, 64 }, { 2, 256 }, { 5, 2048 }, { 9, 2048 } };
    for (const auto &[quality, edge] : edges) {
        s.ThumbQuality = quality;
        EXPECT_EQ(s.thumbQualityEdge(), edge) << quality;
    }
    // Values 0 to 4 map in order from lowest to highest thread priority. A value outside that
    // range, here -1, also gives the highest.
    const std::pair<int, QThread::Priority> priorities[]
        = { { 0, QThread::LowestPriority }, { 1, QThread::LowPriority }, { 2, QThread::NormalPriority },
              { 3, QThread::HighPriority }, { 4, QThread::HighestPriority }, { -1, QThread::HighestPriority } };
    for (const auto &[value, priority] : priorities) {
        s.LoadingPriority = value;
        EXPECT_EQ(s.loadingThreadPriority(), priority) << value;
    }
}
