/*
 * Tests wallpaper handling in two parts. WallpaperTargetSize picks the size a picture is scaled to
 * from the style, the whole desktop and the primary screen. SetWallpaper writes the scaled picture
 * into the wallpaper folder, reads the desktop's current settings through a backend and writes new
 * ones composed by that backend; RestoreWallpaper writes the kept settings back. An in-memory
 * backend stands in for the desktop, and the fixture clears the kept registry value and the
 * wallpaper folder so each test starts with nothing kept.
 */
#include "core/Wallpaper.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

using vimbrel::shell::WallpaperSettings;
using vimbrel::shell::WallpaperStyle;

namespace {

struct SizeCase {
    const char *label;
    QSize picture;
    WallpaperStyle style;
    QSize expected;
};

class WallpaperTargetSizeTable : public testing::TestWithParam<SizeCase> {};

TEST_P(WallpaperTargetSizeTable, FitsTheDesktop)
{
    const SizeCase &c = GetParam();
    // Two screens side by side; the primary is 1280 x 1024.
    EXPECT_EQ(WallpaperTargetSize(c.picture, c.style, QSize(2560, 1024), QSize(1280, 1024)), c.expected) << c.label;
}

// A picture wider or taller than the primary screen is scaled to fit it with the same aspect
// ratio: 4000 × 1000 by 1280 / 4000 = 0.32 gives 1280 × 320, and 1000 × 4000 by 1024 / 4000 =
// 0.256 gives 256 × 1024. A 10-pixel strip would scale to 0.128 and is kept at 1. Stretched fills
// the whole desktop, and an empty picture gives an invalid size.
INSTANTIATE_TEST_SUITE_P(Sizes, WallpaperTargetSizeTable,
    testing::Values(
        SizeCase { "smaller centred keeps its size", QSize(800, 600), WallpaperStyle::Centered, QSize(800, 600) },
        SizeCase { "smaller tiled keeps its size", QSize(64, 64), WallpaperStyle::Tiled, QSize(64, 64) },
        SizeCase { "too wide fits the primary screen", QSize(4000, 1000), WallpaperStyle::Centered, QSize(1280, 320) },
        SizeCase { "too tall fits by height", QSize(1000, 4000), WallpaperStyle::Tiled, QSize(256, 1024) },
        SizeCase { "stretched is the whole desktop", QSize(10, 300), WallpaperStyle::Stretched, QSize(2560, 1024) },
        SizeCase { "a thin strip keeps one pixel", QSize(100000, 10), WallpaperStyle::Centered, QSize(1280, 1) },
        SizeCase { "an empty picture gives nothing", QSize(0, 0), WallpaperStyle::Centered, QSize() }));

// A desktop held in memory: the settings as a desktop would keep them.
class FakeDesktop : public vimbrel::shell::WallpaperBackend {
public:
    QString name() const override { return QStringLiteral("Fake"); }
    std::optional<WallpaperSettings> read(QString *error) override
    {
        // A read failure fills the error text and returns no settings, which SetWallpaper must
        // report without writing.
        if (failRead) {
            *error = QStringLiteral("cannot ask");
            return std::nullopt;
        }
        return settings;
    }
    WallpaperSettings compose(const QString &fileName, WallpaperStyle style) const override
    {
        return { { QStringLiteral("picture"), fileName }, { QStringLiteral("style"), QString::number(int(style)) } };
    }
    bool write(const WallpaperSettings &values, QString *error) override
    {
        // The count goes up even when the write is refused, so tests can show whether a write was
        // attempted at all.
        ++writes;
        if (failWrite) {
            *error = QStringLiteral("refused");
            return false;
        }
        settings = values;
        return true;
    }
    // Starting settings that are not the program's own, so a restore can be checked against them
    // exactly.
    WallpaperSettings settings { { QStringLiteral("picture"),
                                     QStringLiteral("'file:///usr/share/backgrounds/sea.jpg'") },
        { QStringLiteral("style"), QStringLiteral("'zoom'") } };
    bool failRead = false;
    bool failWrite = false;
    int writes = 0;
};

class Wallpaper : public testing::Test {
protected:
    void SetUp() override
    {
        vimbrel::registry::Registry registry;
        registry.openKey(u"\\Control Panel\\Desktop", true);
        registry.deleteValue(u"PrevVimbrelDesktop");
        QDir(WallpaperFolder()).removeRecursively();
        picture = vimbrel::test::makeTempFolder() + QStringLiteral("/wide.png");
        QImage image(4000, 1000, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));
    }
    QStringList pictures() const { return QDir(WallpaperFolder()).entryList(QDir::Files); }
    QString set(WallpaperStyle style)
    {
        // The primary screen and the whole desktop are the same size here, so the 4000 × 1000
        // picture becomes 1280 × 320.
        return SetWallpaper(picture, style, desktop, QSize(1280, 1024), QSize(1280, 1024));
    }

    FakeDesktop desktop;
    QString picture;
};

TEST_F(Wallpaper, SetTwiceThenRestoreBringsBackTheFirstWallpaperExactly)
{
    const WallpaperSettings before = desktop.settings;
    ASSERT_EQ(set(WallpaperStyle::Centered), QString());
    ASSERT_EQ(pictures().size(), 1);
    // The first pair is the picture path the backend composed, and the second is the style as a
    // number, so Tiled appears as "2".
    const QString first = desktop.settings.value(0).second;
    EXPECT_EQ(QImageReader(first).size(), QSize(1280, 320));

    ASSERT_EQ(set(WallpaperStyle::Tiled), QString());
    const QString second = desktop.settings.value(0).second;
    EXPECT_NE(second, first);
    EXPECT_EQ(desktop.settings.value(1).second, QStringLiteral("2"));
    // The earlier scaled picture is removed, so the folder holds only the file in use.
    EXPECT_EQ(pictures(), QStringList { QFileInfo(second).fileName() });

    // After two sets, the restore still brings back the settings from before the first one, so a
    // later set does not replace what was kept.
    ASSERT_EQ(RestoreWallpaper(desktop), QString());
    EXPECT_EQ(desktop.settings, before);
}

TEST_F(Wallpaper, RestoreWithNothingKeptChangesNothing)
{
    EXPECT_EQ(RestoreWallpaper(desktop), QString());
    EXPECT_EQ(desktop.writes, 0);
}

TEST_F(Wallpaper, FailuresAreReportedAndLeaveTheDesktopAndFolderAsTheyWere)
{
    const WallpaperSettings before = desktop.settings;
    desktop.failWrite = true;
    // Neither a refused write nor a failed read may change the settings or leave a picture in the
    // folder.
    EXPECT_TRUE(set(WallpaperStyle::Stretched).contains(QStringLiteral("refused")));
    desktop.failWrite = false;
    desktop.failRead = true;
    EXPECT_TRUE(set(WallpaperStyle::Stretched).contains(QStringLiteral("cannot ask")));
    EXPECT_EQ(desktop.settings, before);
    EXPECT_TRUE(pictures().isEmpty());

    desktop.failRead = false;
    const QString broken = vimbrel::test::makeTempFolder() + QStringLiteral("/broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(
        SetWallpaper(broken, WallpaperStyle::Centered, desktop, QSize(1280, 1024), QSize(1280, 1024)).contains(broken));
    // The only write counted is the refused one above; the failed read and the undecodable picture
    // both stop before writing.
    EXPECT_EQ(desktop.writes, 1);
}

TEST(WallpaperBackends, UnknownDesktopWithoutAPortalHasNone)
{
    // The test process has no session bus, so no portal answers.
    EXPECT_EQ(vimbrel::shell::wallpaperBackendForDesktop(QStringLiteral("SomethingElse")), nullptr);
    // Each listed desktop name gets a backend, including a name with several parts joined by
    // colons.
    for (const char *desktop : { "GNOME", "ubuntu:GNOME", "X-Cinnamon", "MATE", "KDE", "XFCE" }) {
        EXPECT_NE(vimbrel::shell::wallpaperBackendForDesktop(QString::fromLatin1(desktop)), nullptr) << desktop;
    }
}

} // namespace
