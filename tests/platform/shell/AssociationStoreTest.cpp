/*
 * Checks that AssociationStore makes this program the default for picture MIME types in a
 * mimeapps.list file, records the earlier default as an undo class in a hive, and gives that
 * default back on unregistering. The fixture points each store at fresh temporary files: the list,
 * the desktop entry, an executable path containing a space, and a hive kept as JSON. The helpers
 * write and read the list as raw bytes, so the tests can compare exact file contents, and read the
 * undo value straight from the hive.
 */
#include "platform/shell/AssociationStore.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using vimbrel::registry::Hive;
using vimbrel::registry::Registry;
using vimbrel::shell::AssociationStore;

namespace {

// These lines lie outside the default group, and every edit must keep them byte for byte. The
// blank line at the end separates them from any group added after them.
const QByteArray kOtherLines = "# kept as it is\n[Added Associations]\nimage/jpeg=gimp.desktop;\n\n";

class AssociationStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder, so no list, desktop entry or hive carries over from one
        // test to the next.
        const QString folder = vimbrel::test::makeTempFolder();
        m_locations = { folder + QStringLiteral("/config/mimeapps.list"),
            folder + QStringLiteral("/data/applications/vimbrel.desktop"), QStringLiteral("/opt/Vimbrel 1/vimbrel"),
            Hive::open(folder + QStringLiteral("/config/classes.json")) };
    }

    void writeMimeApps(const QByteArray &bytes)
    {
        // The config folder does not exist in a fresh temporary folder, so it is created before
        // the first write.
        QDir().mkpath(QFileInfo(m_locations.mimeAppsList).path());
        QFile file(m_locations.mimeAppsList);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray mimeApps() const
    {
        QFile file(m_locations.mimeAppsList);
        // A missing or unreadable list reads as empty bytes instead of failing the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The undo class of an extension; nothing when it has none.
    std::optional<QString> undoClass(const QString &extension) const
    {
        // The value sits under "\.<ext>\VimbrelUndoClass". A missing key gives nullopt, while an
        // empty default value gives an empty string, so "no undo class" and "no previous default"
        // stay distinct.
        Registry classes(m_locations.classes);
        if (!classes.openKeyReadOnly(QStringLiteral("\\.") + extension + QStringLiteral("\\VimbrelUndoClass"))) {
            return std::nullopt;
        }
        return classes.readString(u"");
    }

    bool registerExtension(const QString &extension)
    {
        // The class name lower-cases the extension while the description keeps it as given, so
        // "JPG" gives class "Vimbrel.jpg" and description "Vimbrel JPG Image".
        return AssociationStore(m_locations)
            .registerExtension(extension, QStringLiteral("Vimbrel.") + extension.toLower(),
                QStringLiteral("Vimbrel ") + extension + QStringLiteral(" Image"));
    }

    AssociationStore::Locations m_locations;
};

} // namespace

TEST_F(AssociationStoreTest, RegisteringKeepsThePreviousDefaultForTheWholeMimeType)
{
    const QByteArray before = kOtherLines + "[Default Applications]\nimage/png=eog.desktop;\nimage/jpeg=eog.desktop;\n";
    writeMimeApps(before);
    AssociationStore store(m_locations);
    // The extension is matched without regard to case. currentClass returns the whole value of the
    // image/jpeg line, including its trailing semicolon.
    EXPECT_FALSE(store.isOurs(u"jpg"));
    EXPECT_EQ(store.currentClass(u"JPG"), QStringLiteral("eog.desktop;"));

    ASSERT_TRUE(registerExtension(QStringLiteral("JPG")));
    // Only the image/jpeg line changes. The png line and the lines of the other groups stay as
    // they were.
    EXPECT_EQ(
        mimeApps(), kOtherLines + "[Default Applications]\nimage/png=eog.desktop;\nimage/jpeg=vimbrel.desktop;\n");
    // JPG, JPEG and JPE share image/jpeg, so one registration makes all three ours and gives each
    // of them the same undo class.
    for (const QString &extension : { QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("JPE") }) {
        EXPECT_EQ(undoClass(extension), QStringLiteral("eog.desktop;")) << qPrintable(extension);
        EXPECT_TRUE(store.isOurs(extension));
        EXPECT_TRUE(store.opensWithThisProgram(extension));
    }
    // PNG was never touched, so it has no undo key, and the empty optional tests false.
    EXPECT_FALSE(undoClass(QStringLiteral("PNG")));
    Registry classes(m_locations.classes);
    ASSERT_TRUE(classes.openKeyReadOnly(u"\\Vimbrel.jpg"));
    EXPECT_EQ(classes.readString(u""), QStringLiteral("Vimbrel JPG Image"));

    // Associating again, also through a sibling, keeps the real previous default.
    ASSERT_TRUE(registerExtension(QStringLiteral("JPEG")));
    // Registering again through a sibling must not store vimbrel.desktop as the undo class.
    ASSERT_TRUE(registerExtension(QStringLiteral("JPG")));
    EXPECT_EQ(undoClass(QStringLiteral("JPG")), QStringLiteral("eog.desktop;"));

    // Any sibling puts it back; the others then are no longer ours and stay as they are.
    EXPECT_TRUE(store.unregisterExtension(u"JPE"));
    // The restore gives back the exact bytes of the file as it was before registering.
    EXPECT_EQ(mimeApps(), before);
    EXPECT_FALSE(store.unregisterExtension(u"JPG"));
    EXPECT_EQ(mimeApps(), before);
    EXPECT_EQ(undoClass(QStringLiteral("JPG")), QStringLiteral("eog.desktop;"));
}

// The file is rewritten as if another program had been chosen after registering. The new store
// reads that file, sees the default is not ours, and leaves it alone.
TEST_F(AssociationStoreTest, UnregisteringLeavesAForeignDefaultAlone)
{
    writeMimeApps("[Default Applications]\nimage/gif=eog.desktop;\n");
    ASSERT_TRUE(registerExtension(QStringLiteral("GIF")));
    // The user picks another program afterwards.
    const QByteArray changed = "[Default Applications]\nimage/gif=gimp.desktop;\n";
    writeMimeApps(changed);
    AssociationStore store(m_locations);
    EXPECT_FALSE(store.isOurs(u"GIF"));
    EXPECT_FALSE(store.unregisterExtension(u"GIF"));
    EXPECT_EQ(mimeApps(), changed);
}

TEST_F(AssociationStoreTest, WithoutAPreviousDefaultUnregisteringRemovesOurs)
{
    writeMimeApps(kOtherLines);
    ASSERT_TRUE(registerExtension(QStringLiteral("PNG")));
    // With no earlier default the undo key still exists and holds an empty string.
    EXPECT_EQ(undoClass(QStringLiteral("PNG")), QString());
    EXPECT_EQ(mimeApps(), kOtherLines + "[Default Applications]\nimage/png=vimbrel.desktop;\n");
    EXPECT_TRUE(AssociationStore(m_locations).unregisterExtension(u"PNG"));
    // The line is removed and the group header stays.
    EXPECT_EQ(mimeApps(), kOtherLines + "[Default Applications]\n");
}

TEST_F(AssociationStoreTest, DesktopEntryFollowsTheExecutable)
{
    ASSERT_TRUE(registerExtension(QStringLiteral("TGA")));
    QFile entry(m_locations.desktopEntry);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // The path is quoted because it contains a space, and %f passes one file.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Vimbrel 1/vimbrel\" %f\n"));
    EXPECT_TRUE(text.contains("image/x-tga;"));

    AssociationStore::Locations moved = m_locations;
    moved.executable = QStringLiteral("/usr/bin/vimbrel");
    // VST still counts as ours because the default names our entry. It no longer opens with this
    // program because the entry's Exec names the old executable path.
    EXPECT_TRUE(AssociationStore(moved).isOurs(u"vst"));
    EXPECT_FALSE(AssociationStore(moved).opensWithThisProgram(u"vst"));
}

TEST_F(AssociationStoreTest, OnlyPictureExtensionsAreAssociated)
{
    // A non-picture extension is refused before anything is written, so no list file is created.
    EXPECT_FALSE(registerExtension(QStringLiteral("TXT")));
    EXPECT_FALSE(QFile::exists(m_locations.mimeAppsList));
    EXPECT_EQ(AssociationStore::mimeTypes().size(), 15);
    EXPECT_EQ(AssociationStore::mimeType(u"j2c"), QStringLiteral("image/x-jp2-codestream"));
}
