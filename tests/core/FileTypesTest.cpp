/*
 * Tests the global FileTypes table, which BuildFileTypes fills from a ClassesRoot registry that is
 * cleared before each test. The table holds 29 entries, and the last one, "No Image", is what
 * unknown names resolve to. The tests cover lookup by extension in any letter case, how
 * descriptions are chosen from associations and the desktop, and whether worker threads reading
 * snapshots stay consistent while the main thread rewrites descriptions.
 */
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

using namespace vimbrel::registry;

namespace {

// The index of the "No Image" entry, the last of the 29.
constexpr int kNoImage = 28;

class FileTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is cleared before the table is built, so that associations left behind by
        // other tests cannot affect the descriptions being tested.
        clearClasses();
        BuildFileTypes();
    }
    void TearDown() override { clearClasses(); }

    static void clearClasses()
    {
        // Deletes every top-level key. The leading backslash makes each name a path from the root,
        // as openKey expects too.
        Registry reg(RootKey::ClassesRoot);
        for (const QString &key : reg.keyNames()) {
            reg.deleteKey(QLatin1Char('\\') + key);
        }
    }

    // What the associations layer leaves behind for an extension.
    static void associate(const QString &extension, const QString &className, const QString &description)
    {
        Registry reg(RootKey::ClassesRoot);
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\.") + extension, true));
        reg.writeString(u"", className);
        ASSERT_TRUE(reg.openKey(QLatin1Char('\\') + className, true));
        if (!description.isNull()) {
            reg.writeString(u"", description);
        }
    }
};

} // namespace

TEST_F(FileTypesTest, EveryExtensionFindsItsEntryInAnyLetterCase)
{
    ASSERT_EQ(FileTypes.Count(), 29);
    EXPECT_EQ(FileTypes.Strings(kNoImage), u"|||");
    EXPECT_EQ(FileTypes.Description(kNoImage), u"No Image");
    EXPECT_EQ(FileTypes.IconIndex(kNoImage), 19);
    EXPECT_EQ(FileTypes.IconIndex(2), 9);
    EXPECT_EQ(FileTypes.IconIndex(27), 8);
    // The first kPictureExtensionCount entries hold one extension each, and each one is found
    // whether the name is written in upper or lower case.
    for (int i = 0; i < kPictureExtensionCount; ++i) {
        const QString ext = PictureExtensions[i].toString();
        EXPECT_EQ(FileTypes.Strings(i), ext);
        EXPECT_EQ(GetFileTypeIndex(QStringLiteral("/home/ann/a.") + ext), i) << ext.toStdString();
        EXPECT_EQ(GetFileTypeIndex(QStringLiteral("/home/ann/a.") + ext.toLower()), i) << ext.toStdString();
    }
    // Each case falls back to No Image: a dot only in a folder name, a trailing dot, an unknown
    // extension, an empty path, and even "|||", which is the No Image entry's own string.
    const struct {
        const char16_t *name;
        int expected;
    } cases[] = {
        { u"/photos/IMG_1.JpEg", 2 },
        { u"/photos/README", kNoImage },
        { u"/photos/my.jpg/README", kNoImage }, // a dot in a folder name
        { u"/photos/trailing.", kNoImage },
        { u"/photos/notes.txt", kNoImage },
        { u"/photos/x.|||", kNoImage },
        { u"", kNoImage },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetFileTypeIndex(QString::fromUtf16(c.name)), c.expected) << QString::fromUtf16(c.name).toStdString();
    }
    // Out-of-range reads are harmless.
    EXPECT_EQ(FileTypes.Description(29), QString());
    EXPECT_EQ(FileTypes.IconIndex(-1), -1);
}

TEST_F(FileTypesTest, DescriptionsComeFromTheAssociationThenTheDesktop)
{
    // FAX is no type the desktop knows: the association text stands.
    EXPECT_EQ(FileTypes.Description(9), u"Vimbrel FAX Image");
    // VST is a Visio document to the desktop, not a picture: the association text stands too.
    EXPECT_EQ(FileTypes.Description(18), u"Vimbrel VST Image");

    // Once the program is the JPEG handler its own class text is shown; a class without text changes nothing.
    associate(QStringLiteral("jpg"), AssocProgIDs[1], AssocDescriptions[1]);
    associate(QStringLiteral("fax"), QStringLiteral("Other.fax"), QString());
    const QString pngBefore = FileTypes.Description(3);
    RefreshTypeDescriptions();
    EXPECT_EQ(FileTypes.Description(1), u"Vimbrel JPG Image");
    EXPECT_EQ(FileTypes.Description(9), u"Vimbrel FAX Image");
    EXPECT_EQ(FileTypes.Description(3), pngBefore);
    EXPECT_FALSE(pngBefore.isEmpty());
    EXPECT_EQ(FileTypes.Description(kNoImage), u"No Image");
    // GetTypeDescription gives nothing for the No Image entry, even though the table describes it.
    EXPECT_EQ(GetTypeDescription(28), QString());
}

TEST_F(FileTypesTest, WorkersReadAStableSnapshotWhileDescriptionsChange)
{
    // A snapshot taken before SetDescription keeps the old text, and the table itself shows the
    // new text.
    const auto before = FileTypes.snapshot();
    const QString old = before->entries.at(1).Info.Description;
    FileTypes.SetDescription(1, QStringLiteral("changed"));
    EXPECT_EQ(before->entries.at(1).Info.Description, old);
    EXPECT_EQ(FileTypes.Description(1), u"changed");

    // Lookups and reads on worker threads while the main thread replaces descriptions.
    std::atomic<bool> stop { false };
    std::atomic<int> wrongIndexes { 0 };
    std::vector<std::thread> workers;
    // The latch holds the main thread back until all three workers have finished at least one
    // pass, so the writes below overlap real reads.
    std::latch running(3);
    for (int t = 0; t < 3; ++t) {
        workers.emplace_back([&] {
            bool first = true;
            while (!stop.load()) {
                // Any lookup giving the wrong index, or any snapshot holding an empty description,
                // counts as a failure.
                if (GetFileTypeIndex(u"/a/b.tif") != 5 || GetFileTypeIndex(u"/a/b") != kNoImage) {
                    ++wrongIndexes;
                }
                const auto table = FileTypes.snapshot();
                if (table->entries.at(5).Info.Description.isEmpty()) {
                    ++wrongIndexes;
                }
                if (first) {
                    running.count_down();
                    first = false;
                }
            }
        });
    }
    running.wait();
    for (int i = 0; i < 300; ++i) {
        FileTypes.SetDescription(5, QStringLiteral("TIFF %1").arg(i));
    }
    // RefreshTypeDescriptions replaces descriptions as well, so it runs while the workers are
    // still reading.
    RefreshTypeDescriptions();
    stop = true;
    for (auto &worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrongIndexes.load(), 0);
}
