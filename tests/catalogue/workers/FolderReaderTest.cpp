/*
 * Tests the folder reader against a temporary catalogue. Each test writes pictures and other files
 * into a fresh folder and runs one TThreadFolderOpening through read(). It then checks two things:
 * the lists that the ListReceiver takes from the posted report, and the FILES rows that rows()
 * reads back. read() follows the browsing state's order: it delivers the report first, then copies
 * the stored row ids into the received list by path, then adds a storage error after any error
 * from the report. gtest builds a new fixture for each test, so the catalogue, sort object,
 * receiver and folder never carry over between tests.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/PeopleList.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadFolderOpening.h"
#include "core/FileTypes.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Query.h"
#include "ListReceiver.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

using vimbrel::workers::kFolderOpenedEvent;

namespace {

// One FILES row as rows() reads it back; size is 64 bits so that files over 4 GB compare whole,
// and angle and vfliped hold what the reader stored from the EXIF orientation.
struct Row {
    int id;
    double angle;
    int vfliped;
    std::int64_t size;
};

class FolderReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FileTypes is global and other suites replace it with their own short table, so it is
        // cleared and rebuilt before each test.
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        // The trailing slash is needed: the checks compare entry.Path with folder + FileName and
        // FolderPath with folder itself.
        folder = vimbrel::test::makeTempFolder(QStringLiteral("pictures")) + QLatin1Char('/');
    }

    // Runs one reader to its end and takes its report. With a filter, the snapshot has filtering on.
    void read(const QString &path, bool autoRotate = false, std::optional<TFilterSettings> filter = {})
    {
        TThreadFolderOpening reader;
        reader.Folder = path;
        reader.AutoRotate = autoRotate;
        reader.Target = &receiver;
        // The sort is copied when the reader is set up, so a test must change sortObject before
        // calling read().
        reader.Snapshot.Sort.Assign(sortObject);
        reader.Snapshot.UseFilter = filter.has_value();
        reader.Snapshot.Filter = filter.value_or(TFilterSettings {});
        reader.Start();
        // WaitFor blocks until the reader's thread ends, so the reader on the stack is not
        // destroyed while it runs.
        reader.WaitFor();
        // No event loop runs here; this delivers the posted report at once, so reports, errors and
        // lists are set before the stored rows are applied.
        QCoreApplication::sendPostedEvents(&receiver, kFolderOpenedEvent);
        // The rows are written after the report: their ids and a failure come afterwards, as the state takes them.
        const vimbrel::workers::TStoredRows stored = reader.TakeStoredRows();
        // Every stored row must find its entry by path; a failed ASSERT here ends only read(), and
        // the calling test then fails on its own checks.
        for (const vimbrel::workers::TStoredRow &row : stored.Ids) {
            const int index = receiver.source.IndexOf(row.Path);
            ASSERT_GE(index, 0) << row.Path.toStdString();
            receiver.source.Objects(index)->ID = row.ID;
        }
        // A failed write shows up as one more error after the report, even when the report itself
        // succeeded.
        if (!stored.ErrorText.isEmpty()) {
            receiver.errors.push_back(stored.ErrorText);
        }
    }

    // The FILES rows of a folder, by file name.
    std::map<QString, Row> rows(const QString &path)
    {
        // The path is turned into its catalogue id, and the shared query is used only while the
        // lock is held.
        const int catalogId = GetCatalogID(path);
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.setSql(QStringLiteral("SELECT ID, FILENAME, ANGLE, VFLIPED, FILESIZE FROM FILES WHERE CATALOGID = :C"));
        q.setInteger(QStringLiteral("C"), catalogId);
        q.open();
        std::map<QString, Row> out;
        for (q.first(); !q.eof(); q.next()) {
            // Rows are keyed by file name, so a.jpg and A.JPG stay as two keys.
            out[q.field(1).asString()]
                = { q.field(0).asInteger(), q.field(2).asDouble(), q.field(3).asInteger(), q.field(4).asInt64() };
        }
        q.close();
        return out;
    }

    // Gives the file names in list order, so tests can compare the order directly.
    static std::vector<QString> names(const TImageFileList &list)
    {
        std::vector<QString> out;
        for (const auto &entry : list) {
            out.push_back(entry.Info->FileName);
        }
        return out;
    }

    void writeJpeg(const QString &name, int orientation = 0)
    {
        vimbrel::test::JpegSpec spec;
        spec.width = 16;
        spec.height = 8;
        // An orientation of 0 writes no EXIF block at all; any other value writes only the
        // orientation tag.
        if (orientation) {
            spec.exif = vimbrel::test::ExifSpec {};
            spec.exif->orientation = orientation;
        }
        // A failed write stops only this helper, not the calling test.
        ASSERT_TRUE(vimbrel::test::writeJpeg(folder + name, spec));
    }

    vimbrel::test::TempCatalogue catalogue;
    TSortObject sortObject;
    ListReceiver receiver { kFolderOpenedEvent };
    QString folder;
};

} // namespace

TEST_F(FolderReader, FirstVisitCataloguesEveryPictureAndListsFoldersFirst)
{
    writeJpeg(QStringLiteral("a.jpg"));
    writeJpeg(QStringLiteral("A.JPG")); // another file on Linux
    writeJpeg(QStringLiteral(".hidden.jpg"));
    writeJpeg(QStringLiteral("turned.jpg"), 6);
    writeJpeg(QStringLiteral("mirrored.jpg"), 2);
    // Unreadable metadata is just "no EXIF": the file is still catalogued, unturned.
    ASSERT_TRUE(vimbrel::test::writeFile(folder + QStringLiteral("broken.jpg"), QByteArray("not a picture")));
    ASSERT_TRUE(vimbrel::test::writeFile(folder + QStringLiteral("notes.txt"), QByteArray("text")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));

    // AutoRotate is on, so new files are turned from their EXIF orientation as they are
    // catalogued.
    read(folder, true);

    ASSERT_EQ(receiver.reports, 1);
    ASSERT_TRUE(receiver.errors.empty()) << receiver.errors.front().toStdString();
    const std::vector<QString> expected
        = { "..", "sub", "A.JPG", "a.jpg", "broken.jpg", ".hidden.jpg", "mirrored.jpg", "turned.jpg" };
    // Names collate letter case aside, so the two a's may come in either order.
    std::vector<QString> listed = names(receiver.source);
    ASSERT_EQ(listed.size(), expected.size());
    EXPECT_EQ(listed[0], QStringLiteral(".."));
    EXPECT_EQ(listed[1], QStringLiteral("sub"));
    std::sort(listed.begin() + 2, listed.end());
    std::vector<QString> sortedExpected(expected.begin() + 2, expected.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_TRUE(std::equal(sortedExpected.begin(), sortedExpected.end(), listed.begin() + 2));
    EXPECT_EQ(names(receiver.shown), names(receiver.source));

    const auto stored = rows(folder);
    // Six rows: the five JPEGs and broken.jpg; notes.txt, sub and ".." get none.
    ASSERT_EQ(stored.size(), 6u);
    // Orientation 6 is stored as a 90-degree turn with no mirror, and orientation 2 as a mirror
    // with no turn.
    EXPECT_EQ(stored.at("turned.jpg").angle, 90);
    EXPECT_EQ(stored.at("turned.jpg").vfliped, 0);
    EXPECT_EQ(stored.at("mirrored.jpg").angle, 0);
    EXPECT_EQ(stored.at("mirrored.jpg").vfliped, 1);
    EXPECT_EQ(stored.at("broken.jpg").angle, 0);
    // 13 is the byte length of "not a picture".
    EXPECT_EQ(stored.at("broken.jpg").size, 13);
    // The two names differ only in letter case, and each still gets its own row.
    EXPECT_NE(stored.at("a.jpg").id, stored.at("A.JPG").id);
    for (const auto &entry : receiver.source) {
        const TImageFileInfo &info = *entry.Info;
        EXPECT_EQ(entry.Path, folder + info.FileName);
        // Folder entries carry no file type and have no row to match.
        if (info.IsFolder) {
            EXPECT_EQ(info.FileTypeIndex, -1);
            continue;
        }
        EXPECT_EQ(info.ID, stored.at(info.FileName).id) << info.FileName.toStdString();
        EXPECT_EQ(info.FolderPath, folder);
        EXPECT_GT(info.FileDate, 0);
        // The reader leaves the width at 0 and does not read the picture's dimensions.
        EXPECT_EQ(info.Width, 0);
        EXPECT_EQ(FileTypes.Strings(info.FileTypeIndex), info.TypeName);
    }
}

TEST_F(FolderReader, NextVisitDropsVanishedFilesAndLeavesKnownRowsAlone)
{
    writeJpeg(QStringLiteral("keep.jpg"), 6);
    writeJpeg(QStringLiteral("gone.jpg"));
    // The first visit does not auto-rotate, so keep.jpg is stored at angle 0 although its EXIF
    // says 6.
    read(folder, false);
    const auto first = rows(folder);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.at("keep.jpg").angle, 0);

    // Tag a person on the file that stays: its tags come back with it.
    const int ann = AddPerson(QStringLiteral("Ann Lee"));
    const int kept = receiver.source.IndexOf(folder + QStringLiteral("keep.jpg"));
    ASSERT_GE(kept, 0);
    // The tag's fields are the person's id followed by four values, which are compared back field
    // by field after the second visit.
    receiver.source.Objects(kept)->People.push_back({ ann, 1, 2, 3, 4 });
    SavePeopleOnImage(receiver.source.Objects(kept));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("gone.jpg")));
    writeJpeg(QStringLiteral("new.jpg"), 6);
    // Now AutoRotate is on, but only new.jpg is new, so only new.jpg gets the 90-degree turn.
    read(folder, true);

    const auto second = rows(folder);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second.count("gone.jpg"), 0u);
    // A catalogued file keeps its row and is not turned afterwards; only the new one is.
    EXPECT_EQ(second.at("keep.jpg").id, first.at("keep.jpg").id);
    EXPECT_EQ(second.at("keep.jpg").angle, 0);
    EXPECT_EQ(second.at("new.jpg").angle, 90);
    ASSERT_EQ(names(receiver.source), (std::vector<QString> { "..", "keep.jpg", "new.jpg" }));
    // Index 1 is keep.jpg, because this folder has no subfolder and the list is "..", keep.jpg,
    // new.jpg.
    ASSERT_EQ(receiver.source.Objects(1)->People.size(), 1u);
    EXPECT_EQ(receiver.source.Objects(1)->People[0], (TPeopleOnImage { ann, 1, 2, 3, 4 }));
    EXPECT_TRUE(receiver.source.Objects(2)->People.empty());
}

TEST_F(FolderReader, FolderThatCannotBeListedKeepsItsRowsAndReportsAnError)
{
    writeJpeg(QStringLiteral("one.jpg"));
    writeJpeg(QStringLiteral("two.jpg"));
    read(folder, false);
    ASSERT_EQ(rows(folder).size(), 2u);

    // Removed (an unplugged card looks the same), then a path naming a file instead of a folder.
    const QString moved = folder.chopped(1) + QStringLiteral("-moved");
    ASSERT_TRUE(QDir().rename(folder, moved));
    // The same path is read again after it vanished: the only result is an error naming the path,
    // and the two rows are left in place.
    read(folder, false);
    ASSERT_EQ(receiver.reports, 2);
    ASSERT_EQ(receiver.errors.size(), 1u);
    EXPECT_TRUE(receiver.errors[0].contains(folder)) << receiver.errors[0].toStdString();
    EXPECT_EQ(rows(folder).size(), 2u);

    // A plain file now sits at the folder's path, which gives a second error, and the rows are
    // still kept.
    ASSERT_TRUE(vimbrel::test::writeFile(folder.chopped(1), QByteArray("a file")));
    read(folder, false);
    EXPECT_EQ(receiver.errors.size(), 2u);
    EXPECT_EQ(rows(folder).size(), 2u);
}

TEST_F(FolderReader, SizesBeyondFourGigabytesAreKeptWhole)
{
    // A sparse file: five gigabytes on paper, nothing on the disk.
    QFile huge(folder + QStringLiteral("huge.jpg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 5,000,000,123 is above 2^32 (4,294,967,296), so a 32-bit size would wrap to 705,032,827.
    const qint64 size = 5'000'000'123LL;
    ASSERT_TRUE(huge.resize(size));
    huge.close();
    read(folder, false);
    // Two entries: ".." and huge.jpg.
    ASSERT_EQ(receiver.source.Count(), 2);
    EXPECT_EQ(receiver.source.Objects(1)->FileSize, size);
    EXPECT_EQ(rows(folder).at("huge.jpg").size, size);
}

TEST_F(FolderReader, FilterNarrowsOnlyTheShownList)
{
    writeJpeg(QStringLiteral("two.jpg"));
    writeJpeg(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    read(folder, false);
    {
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        // The rating is set directly in the catalogue, and the next visit must pick it up from the
        // row.
        q.setSql(QStringLiteral("UPDATE FILES SET RATING = 2 WHERE FILENAME = 'two.jpg'"));
        q.execSql();
    }
    read(folder, false);
    // Without a filter all four entries are shown: "..", sub and both pictures.
    EXPECT_EQ(receiver.shown.Count(), 4);

    // The mask "**" matches every name. Of the two files, only two.jpg, rated 2, passes the first
    // field's bit 2; folders stay shown, and the source list keeps all four entries.
    read(folder, false, TFilterSettings { 1u << 2, {}, {}, QStringLiteral("**") });
    EXPECT_EQ(names(receiver.shown), (std::vector<QString> { "..", "sub", "two.jpg" }));
    EXPECT_EQ(receiver.source.Count(), 4);
}

TEST_F(FolderReader, SortsWithTheWindowsSortObject)
{
    for (const char *name : { "b.jpg", "c.jpg", "a.jpg" }) {
        writeJpeg(QString::fromLatin1(name));
    }
    // Set before read(), because read() copies the sort object into the reader.
    sortObject.SetAscending(false);
    read(folder, false);
    EXPECT_EQ(names(receiver.source), (std::vector<QString> { "..", "c.jpg", "b.jpg", "a.jpg" }));
}

TEST_F(FolderReader, FolderReachedThroughLinksSharesItsRows)
{
    writeJpeg(QStringLiteral("one.jpg"));
    writeJpeg(QStringLiteral("two.jpg"));
    const QString link = folder.chopped(1) + QStringLiteral("-link/");
    // The link's path has no trailing slash, so the link is named itself and not a path inside it.
    ASSERT_TRUE(QFile::link(folder.chopped(1), link.chopped(1)));
    read(folder, false);
    const auto direct = rows(folder);
    ASSERT_EQ(direct.size(), 2u);

    read(link, false);
    ASSERT_TRUE(receiver.errors.empty());
    // The list keeps the path taken; the rows are the real folder's, none made twice.
    ASSERT_EQ(receiver.source.Count(), 3);
    const TImageFileInfo *one = receiver.source.Objects(receiver.source.IndexOf(link + QStringLiteral("one.jpg")));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->FolderPath, link);
    // The id equals the one from the direct visit, so the link path was resolved to the real
    // folder's catalogue.
    EXPECT_EQ(one->ID, direct.at("one.jpg").id);
    EXPECT_EQ(rows(folder).size(), 2u);
}

TEST_F(FolderReader, NamesThatAreNotUtf8AreLeftOutAndSaidSo)
{
    writeJpeg(QStringLiteral("good.jpg"));
    // "caf\xE9.jpg" in Latin-1: not valid UTF-8, so no QString names it.
    const QByteArray bad = QFile::encodeName(folder) + QByteArray("caf\xE9.jpg");
    const QByteArray jpeg = vimbrel::test::makeJpeg({});
    FILE *file = std::fopen(bad.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(jpeg.constData(), 1, static_cast<std::size_t>(jpeg.size()), file);
    std::fclose(file);

    read(folder, false);
    // A name that is not valid UTF-8 gives a notice, not an error, and the rest of the folder is
    // still read.
    ASSERT_TRUE(receiver.errors.empty());
    EXPECT_EQ(names(receiver.source), (std::vector<QString> { "..", "good.jpg" }));
    EXPECT_TRUE(receiver.notice.contains(QStringLiteral("not valid UTF-8"))) << receiver.notice.toStdString();
    // Nothing mangled reached the catalogue.
    const auto stored = rows(folder);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.count("good.jpg"), 1u);
}

// A refused row undoes its unit of rows (the deletions and up to kRowChunk new rows), here the whole visit, and is
// reported after the list.
TEST_F(FolderReader, RefusedRowUndoesTheWholeFolderAndReportsAnError)
{
    writeJpeg(QStringLiteral("old.jpg"));
    read(folder, false);
    const auto before = rows(folder);
    ASSERT_EQ(before.size(), 1u);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("old.jpg")));
    for (const char *name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
        writeJpeg(QString::fromLatin1(name));
    }
    // With the old row, the third new row of the folder would make three.
    catalogue.exec(QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'row refused'"));
    catalogue.exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_THIRD FOR FILES BEFORE INSERT AS BEGIN "
                                  "IF ((SELECT COUNT(*) FROM FILES WHERE CATALOGID = NEW.CATALOGID) >= 3) THEN "
                                  "EXCEPTION TEST_REFUSED; END"));
    read(folder, false);

    // One report from each visit; only the second visit brings an error.
    ASSERT_EQ(receiver.reports, 2);
    ASSERT_EQ(receiver.errors.size(), 1u);
    EXPECT_TRUE(receiver.errors[0].contains(QStringLiteral("row refused"))) << receiver.errors[0].toStdString();
    const auto after = rows(folder);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.begin()->first, QStringLiteral("old.jpg"));
    // The same id as before shows that old.jpg's deletion was undone, not that its row was written
    // again.
    EXPECT_EQ(after.begin()->second.id, before.at("old.jpg").id);
}
