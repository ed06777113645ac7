/*
 * Drives the GNOME and MATE wallpaper backends through a fake DesktopTool that records each
 * command line and keeps a key-to-value map. This lets the tests check the exact gsettings
 * arguments, the GVariant quoting of the values, the error text when the tool fails, and that
 * settings read earlier can be written back to restore the desktop.
 */
#include "platform/shell/DesktopWallpaper.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace vimbrel::shell;

namespace {

// Records every call; "get" answers from the values set, a call whose arguments hold failOn fails.
class RecordingTool : public DesktopTool {
public:
    // The arguments are read as verb, schema, key and value. A get returns the stored value, or an
    // empty string for an unknown key.
    std::optional<QString> run(const QString &program, const QStringList &arguments, QString *error) override
    {
        calls.append(QStringList { program } + arguments);
        if (!failOn.isEmpty() && arguments.contains(failOn)) {
            *error = QStringLiteral("No such schema");
            return std::nullopt;
        }
        if (arguments.value(0) == u"set") {
            values[arguments.value(2)] = arguments.value(3);
            return QString();
        }
        return values.value(arguments.value(2));
    }
    QList<QStringList> calls;
    QMap<QString, QString> values;
    QString failOn;
};

TEST(DesktopWallpaper, GnomeSetsBothPicturesAndTheOptionAsGVariantStringsAndRestoresWhatItRead)
{
    auto tool = std::make_shared<RecordingTool>();
    tool->values = { { QStringLiteral("picture-uri"), QStringLiteral("'file:///usr/share/a.png'") },
        { QStringLiteral("picture-uri-dark"), QStringLiteral("'file:///usr/share/a-dark.png'") },
        { QStringLiteral("picture-options"), QStringLiteral("'zoom'") } };
    const auto original = tool->values;
    // The desktop name is a colon-separated list, and its GNOME part selects the GNOME backend.
    std::unique_ptr<WallpaperBackend> gnome = wallpaperBackendForDesktop(QStringLiteral("ubuntu:GNOME"), tool);
    ASSERT_NE(gnome, nullptr);
    QString error;
    const std::optional<WallpaperSettings> before = gnome->read(&error);
    ASSERT_TRUE(before.has_value()) << error.toStdString();

    ASSERT_TRUE(
        gnome->write(gnome->compose(QStringLiteral("/home/a/it's a \\ test.png"), WallpaperStyle::Tiled), &error));
    // read made the first three calls, one per key, so index 3 is the first write. The apostrophe
    // becomes \' inside the GVariant string, and in the URI the space becomes %20 and the
    // backslash becomes %5C.
    EXPECT_EQ(tool->calls.at(3),
        (QStringList { "gsettings", "set", "org.gnome.desktop.background", "picture-uri",
            "'file:///home/a/it\\'s%20a%20%5C%20test.png'" }));
    EXPECT_EQ(
        tool->values.value(QStringLiteral("picture-uri-dark")), tool->values.value(QStringLiteral("picture-uri")));
    // The Tiled style maps to 'wallpaper'.
    EXPECT_EQ(tool->values.value(QStringLiteral("picture-options")), QStringLiteral("'wallpaper'"));

    ASSERT_TRUE(gnome->write(*before, &error));
    // Writing back the settings from read restores all three values exactly.
    EXPECT_EQ(tool->values, original);
}

TEST(DesktopWallpaper, MateWritesAPathAndAFailingCallIsReportedWithTheToolsWords)
{
    auto tool = std::make_shared<RecordingTool>();
    std::unique_ptr<WallpaperBackend> mate = wallpaperBackendForDesktop(QStringLiteral("MATE"), tool);
    ASSERT_NE(mate, nullptr);
    // MATE stores a plain path rather than a URI, so the backslash is doubled and the apostrophe
    // escaped for the GVariant string. Centered maps to 'centered'.
    const WallpaperSettings settings = mate->compose(QStringLiteral("/p/it's \\w.png"), WallpaperStyle::Centered);
    EXPECT_EQ(settings,
        (WallpaperSettings { { "picture-filename", "'/p/it\\'s \\\\w.png'" }, { "picture-options", "'centered'" } }));
    // Every call naming the MATE schema now fails, so both write and read fail and the error
    // carries the tool's text.
    tool->failOn = QStringLiteral("org.mate.background");
    QString error;
    EXPECT_FALSE(mate->write(settings, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such schema")));
    EXPECT_FALSE(mate->read(&error).has_value());
}

} // namespace
