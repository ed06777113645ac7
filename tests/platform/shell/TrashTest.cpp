/*
 * Exercises the trash helpers on real folders: moveToTrash on files in the home data folder, on a
 * read-only tmpfs and on a second mount, and moveToTrashFolder on per-mount trash folders picked
 * by topdirTrashFolder. Each test writes files with writeText, trashes them, then checks the
 * returned outcome (Ok, Error, TrashedPath), the moved file's content under the trash's files
 * folder, and the Path and DeletionDate lines of the matching .trashinfo file under its info
 * folder, read back through readText and infoValue. Tests that need a mount of their own skip
 * themselves when PrivateTmpfs cannot provide one.
 */
#include "platform/shell/Trash.h"
#include "dialogs/CopyFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using vimbrel::shell::homeTrashFolder;
using vimbrel::shell::moveToTrash;
using vimbrel::shell::moveToTrashFolder;
using vimbrel::shell::topdirTrashFolder;

namespace {

// True only when the file opened for writing and every byte went out, so the ASSERTs around it
// stop a test before it trashes a half-written file.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A missing or unreadable file gives an empty array, so content checks fail instead of crashing.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Path and DeletionDate lines of an info file.
QByteArray infoValue(const QString &infoFile, const QByteArray &key)
{
    // Splits on '\n' only and returns the text after the first line that starts with 'key='; e.g.
    // key Path on the line 'Path=photos/a.jpg' gives 'photos/a.jpg'. The '=' in the prefix keeps
    // Path from matching a longer key that begins with the same letters.
    for (const QByteArray &line : readText(infoFile).split('\n')) {
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    // No such file or no such line yields an empty array.
    return {};
}

} // namespace

TEST(Trash, HomeTrashKeepsEachFileWithItsEncodedPathUnderAFreeName)
{
    // The home trash is expected directly under XDG_DATA_HOME, so the check reads that variable
    // instead of assuming a home folder layout.
    const QString home = homeTrashFolder();
    EXPECT_EQ(home, qEnvironmentVariable("XDG_DATA_HOME") + "/Trash");
    const QString a = vimbrel::test::makeTempFolder("trash-a");
    const QString b = vimbrel::test::makeTempFolder("trash-b");
    // Two files of one name from two folders, and a name that needs encoding.
    const QString first = a + "/Paris 100%.jpg";
    // Same file name as first but in another folder: trashing it must not overwrite the first one
    // in files/.
    const QString second = b + "/Paris 100%.jpg";
    const QString odd = a + "/été#1.png";
    ASSERT_TRUE(writeText(first, "one"));
    ASSERT_TRUE(writeText(second, "two"));
    ASSERT_TRUE(writeText(odd, "three"));

    // Trashed in this order so the first file takes the plain name and the second gets the
    // numbered name checked below.
    const auto one = moveToTrash(first);
    const auto two = moveToTrash(second);
    const auto three = moveToTrash(odd);
    ASSERT_TRUE(one.Ok) << one.Error.toStdString();
    ASSERT_TRUE(two.Ok) << two.Error.toStdString();
    ASSERT_TRUE(three.Ok) << three.Error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    // A clash is resolved by a counter before the extension: 'Paris 100%.jpg' keeps its name, the
    // second becomes 'Paris 100%.2.jpg', and each info file is that name plus .trashinfo.
    EXPECT_EQ(one.TrashedPath, home + "/files/Paris 100%.jpg");
    EXPECT_EQ(two.TrashedPath, home + "/files/Paris 100%.2.jpg");
    EXPECT_EQ(readText(one.TrashedPath), "one");
    EXPECT_EQ(readText(two.TrashedPath), "two");

    const QString info1 = home + "/info/Paris 100%.jpg.trashinfo";
    const QString info2 = home + "/info/Paris 100%.2.jpg.trashinfo";
    EXPECT_TRUE(readText(info1).startsWith("[Trash Info]\n"));
    // Path holds the original absolute path percent-encoded with '/' left literal; e.g. the space
    // becomes %20 and '%' becomes %25, as the next line checks.
    EXPECT_EQ(infoValue(info1, "Path"), QUrl::toPercentEncoding(first, "/"));
    EXPECT_EQ(infoValue(info2, "Path"), QUrl::toPercentEncoding(second, "/"));
    EXPECT_TRUE(infoValue(info1, "Path").contains("Paris%20100%25.jpg"));
    // Non-ASCII letters go in as their UTF-8 bytes, each percent-encoded, and '#' as %23.
    EXPECT_TRUE(infoValue(home + "/info/été#1.png.trashinfo", "Path").endsWith("/%C3%A9t%C3%A9%231.png"));
    // DeletionDate must parse in the yyyy-MM-ddThh:mm:ss form without a zone and lie within 60
    // seconds of now, which leaves slack for a slow run.
    const QDateTime date
        = QDateTime::fromString(QString::fromLatin1(infoValue(info1, "DeletionDate")), "yyyy-MM-ddThh:mm:ss");
    EXPECT_TRUE(date.isValid());
    EXPECT_LE(std::abs(date.secsTo(QDateTime::currentDateTime())), 60);

    // The trash folders are private to the user.
    struct stat info {};
    // Only the permission bits are compared: 0700 gives the owner read, write and search and gives
    // group and others nothing.
    ASSERT_EQ(::stat(QFile::encodeName(home + "/files").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Trash, AFileOnADiskWithoutATrashStaysWhereItIs)
{
    // A 1 MiB tmpfs of the test's own; where none can be mounted, available() is false and
    // whyNot() gives the reason for the skip.
    vimbrel::test::PrivateTmpfs disk(1 << 20);
    if (!disk.available()) {
        GTEST_SKIP() << disk.whyNot().toStdString();
    }
    const QString file = disk.path() + "/kept.jpg";
    ASSERT_TRUE(writeText(file, "kept"));
    // Remounted read-only only after the file is written, so the move has to fail on that mount.
    ASSERT_TRUE(disk.remountReadOnly());
    const auto outcome = moveToTrash(file);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_FALSE(outcome.Error.isEmpty());
    EXPECT_EQ(readText(file), "kept");
    // A failed move must leave nothing in the home trash either: no fallback to the home trash on
    // another device.
    EXPECT_FALSE(QFileInfo::exists(homeTrashFolder() + "/info/kept.jpg.trashinfo"));

    // A path that does not exist must also fail with a non-empty message.
    const auto missing = moveToTrash(disk.path() + "/missing.jpg");
    EXPECT_FALSE(missing.Ok);
    EXPECT_FALSE(missing.Error.isEmpty());
}

TEST(Trash, TopdirTrashIsTheSharedStickyFolderOrTheUsersOwnWithRelativePaths)
{
    const QString uid = QString::number(::getuid());
    struct Case {
        const char *name;
        int sharedMode; // 0: no .Trash
        const char *expected;
    };
    // A shared .Trash counts only with the sticky bit (01777); with plain 0777, or with no .Trash,
    // the user's own .Trash-<uid> at topdir is expected. %1 takes the numeric uid.
    const Case cases[] = {
        { "no shared trash", 0, "/.Trash-%1" },
        { "shared trash with the sticky bit", 01777, "/.Trash/%1" },
        { "shared trash without the sticky bit", 0777, "/.Trash-%1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString topdir = vimbrel::test::makeTempFolder("topdir");
        if (c.sharedMode != 0) {
            ASSERT_TRUE(QDir().mkdir(topdir + "/.Trash"));
            // chmod sets the exact mode, sticky bit included; QDir().mkdir takes no mode, so the
            // umask decides the one it gets.
            ASSERT_EQ(::chmod(QFile::encodeName(topdir + "/.Trash").constData(), mode_t(c.sharedMode)), 0);
        }
        const QString trash = topdirTrashFolder(topdir);
        EXPECT_EQ(trash, topdir + QString::fromLatin1(c.expected).arg(uid));

        ASSERT_TRUE(QDir().mkpath(topdir + "/photos/2009"));
        const QString file = topdir + "/photos/2009/a b.jpg";
        ASSERT_TRUE(writeText(file, "x"));
        // With topdir given, Path is relative to topdir with no leading slash, e.g.
        // topdir/photos/2009/a b.jpg is stored as 'photos/2009/a%20b.jpg'.
        const auto outcome = moveToTrashFolder(file, trash, topdir);
        ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
        EXPECT_EQ(outcome.TrashedPath, trash + "/files/a b.jpg");
        EXPECT_EQ(infoValue(trash + "/info/a b.jpg.trashinfo", "Path"), "photos/2009/a%20b.jpg");
    }
}

TEST(Trash, AFileOnAnotherMountGoesToTheTrashAtThatMountsTop)
{
    vimbrel::test::PrivateTmpfs disk(1 << 20);
    if (!disk.available()) {
        GTEST_SKIP() << disk.whyNot().toStdString();
    }
    ASSERT_TRUE(QDir().mkpath(disk.path() + "/photos"));
    const QString file = disk.path() + "/photos/a.jpg";
    ASSERT_TRUE(writeText(file, "a"));
    // moveToTrash picks the trash by the mount that holds the file, here the tmpfs root, so it
    // lands in .Trash-<uid> there and not in the home trash.
    const auto outcome = moveToTrash(file);
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    const QString trash = disk.path() + "/.Trash-" + QString::number(::getuid());
    EXPECT_EQ(outcome.TrashedPath, trash + "/files/a.jpg");
    EXPECT_EQ(infoValue(trash + "/info/a.jpg.trashinfo", "Path"), "photos/a.jpg");
    // The home trash must not get a copy as well.
    EXPECT_FALSE(QFileInfo::exists(homeTrashFolder() + "/files/a.jpg"));
}
