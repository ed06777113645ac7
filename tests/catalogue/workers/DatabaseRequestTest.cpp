/*
 * Checks TThreadDatabaseRequest, which runs a files query on a worker thread and posts the
 * resulting lists to a target object as an event. The fixture rebuilds the global FileTypes, opens
 * a temporary catalogue and adds FILES rows whose pictures may or may not exist on disk. run()
 * starts a request, waits for it, then delivers the posted event to the ListReceiver, so its
 * lists, report count and errors can be read right away. The tests cover an album with missing
 * folders and deleted files, timeline queries by day, month and year with people tags, and empty
 * or failing statements.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/PeopleList.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadDatabaseRequest.h"
#include "core/FileTypes.h"
#include "ListReceiver.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

using vimbrel::workers::kDatabaseRequestEvent;

namespace {

class DatabaseRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FileTypes is global, so it is cleared and rebuilt to resolve file type indexes the same
        // way in every test.
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("request")) + QLatin1Char('/');
    }

    // A FILES row for a file of a folder (the picture written when `onDisk`), in an album, dated at noon.
    std::int32_t addFile(const QString &folder, const QString &name, std::int32_t album, QDate date, bool onDisk)
    {
        if (onDisk) {
            QDir().mkpath(folder);
            EXPECT_TRUE(vimbrel::test::writeJpeg(folder + name, vimbrel::test::jpegSpec(8, 8)));
        }
        // Returns the new row's ID; the date is noon of the given day.
        return catalogue.addFileRow(folder, name, album, QDateTime(date, QTime(12, 0)));
    }

    void run(const TFilesQuery &query)
    {
        TThreadDatabaseRequest request;
        request.SQLText = query;
        request.Target = &receiver;
        // WaitFor blocks until the worker finishes; its result sits as a posted event, and because
        // no event loop runs here, sendPostedEvents must hand it to the receiver.
        request.Start();
        request.WaitFor();
        QCoreApplication::sendPostedEvents(&receiver, kDatabaseRequestEvent);
    }

    qint64 rowCount(std::int32_t id)
    {
        return catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE ID = %1").arg(id));
    }

    static std::vector<QString> paths(const TImageFileList &list)
    {
        std::vector<QString> out;
        for (const auto &entry : list) {
            out.push_back(entry.Path);
        }
        return out;
    }

    vimbrel::test::TempCatalogue catalogue;
    ListReceiver receiver { kDatabaseRequestEvent };
    QString root;
};

} // namespace

TEST_F(DatabaseRequest, AlbumKeepsRowsOfFilesOnAMissingMountAndDropsOnlyDeletedFiles)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Trips"), 0);
    const QString home = root + QStringLiteral("home/");
    const QString away = root + QStringLiteral("media/card/DCIM/");
    const QDate day(2010, 5, 1);
    addFile(home, QStringLiteral("b.jpg"), album, day, true);
    addFile(home, QStringLiteral("a.jpg"), album, day, true);
    // In the existing home folder but never written: a deleted file, whose row the query removes.
    const std::int32_t deleted = addFile(home, QStringLiteral("deleted.jpg"), album, day, false);
    // The away folder does not exist at all, as if its medium were unmounted; these rows are kept
    // but not listed.
    const std::int32_t awayA = addFile(away, QStringLiteral("c.jpg"), album, day, false);
    const std::int32_t awayB = addFile(away, QStringLiteral("d.jpg"), album, day, false);
    // Album 0 means no album, so this file is outside the query.
    addFile(home, QStringLiteral("other.jpg"), 0, day, true);

    run(AlbumFilesQuery(album));

    ASSERT_EQ(receiver.reports, 1);
    ASSERT_TRUE(receiver.errors.empty()) << receiver.errors.front().toStdString();
    // Sorted by name with the default sort object; the shown list is the unfiltered one.
    EXPECT_EQ(paths(receiver.source), (std::vector<QString> { home + "a.jpg", home + "b.jpg" }));
    EXPECT_EQ(paths(receiver.shown), paths(receiver.source));
    for (const auto &entry : receiver.source) {
        EXPECT_EQ(entry.Info->FolderPath, home);
        EXPECT_EQ(entry.Info->CategoryID, album);
        EXPECT_EQ(entry.Info->RowSpacing, 2.0);
        EXPECT_EQ(FileTypes.Strings(entry.Info->FileTypeIndex), QStringLiteral("JPG"));
    }
    EXPECT_EQ(rowCount(deleted), 0);
    EXPECT_EQ(rowCount(awayA), 1);
    EXPECT_EQ(rowCount(awayB), 1);

    // The card comes back: its files are listed again.
    ASSERT_TRUE(QDir().mkpath(away));
    for (const char *name : { "c.jpg", "d.jpg" }) {
        ASSERT_TRUE(vimbrel::test::writeJpeg(away + QString::fromLatin1(name), vimbrel::test::jpegSpec(8, 8)));
    }
    run(AlbumFilesQuery(album));
    EXPECT_EQ(receiver.source.Count(), 4);
}

TEST_F(DatabaseRequest, TimelineDayListsItsFilesInDateOrderWithTheirTags)
{
    const QString folder = root + QStringLiteral("photos/");
    addFile(folder, QStringLiteral("late.jpg"), 0, QDate(2008, 3, 7), true);
    addFile(folder, QStringLiteral("other-day.jpg"), 0, QDate(2008, 3, 8), true);
    addFile(folder, QStringLiteral("other-year.jpg"), 0, QDate(2009, 3, 7), true);
    const std::int32_t tagged = addFile(folder, QStringLiteral("tagged.jpg"), 0, QDate(2008, 3, 7), true);
    // 08:00 puts tagged.jpg before late.jpg, at noon on the same day, which the date sort shows.
    catalogue.exec(QStringLiteral("UPDATE FILES SET FILEDATE = '2008-03-07 08:00:00' WHERE ID = %1").arg(tagged));
    const int ann = AddPerson(QStringLiteral("Ann Lee"));
    TImageFileInfo withTag;
    withTag.ID = tagged;
    withTag.People.push_back({ ann, 1, 2, 3, 4 });
    SavePeopleOnImage(&withTag);

    struct Case {
        int year, month, day;
        std::vector<QString> files;
    };
    // A zero day widens the query to the whole month, and a zero month to the whole year.
    const Case cases[] = {
        { 2008, 3, 7, { "tagged.jpg", "late.jpg" } },
        { 2008, 3, 0, { "tagged.jpg", "late.jpg", "other-day.jpg" } },
        { 2009, 0, 0, { "other-year.jpg" } },
    };
    for (const Case &c : cases) {
        TThreadDatabaseRequest request;
        request.SQLText = TimelineFilesQuery(c.year, c.month, c.day);
        // The date sort is used for this table only; run() below keeps the default name sort.
        request.Snapshot.Sort.SetSortKey(TSortObject::KeyDate);
        request.Target = &receiver;
        request.Start();
        request.WaitFor();
        QCoreApplication::sendPostedEvents(&receiver, kDatabaseRequestEvent);
        std::vector<QString> names;
        for (const auto &entry : receiver.source) {
            names.push_back(entry.Info->FileName);
        }
        EXPECT_EQ(names, c.files) << c.year << "-" << c.month << "-" << c.day;
    }
    // The tags are checked on a separate run of the day query.
    run(TimelineFilesQuery(2008, 3, 7));
    const int index = receiver.source.IndexOf(folder + QStringLiteral("tagged.jpg"));
    ASSERT_GE(index, 0);
    ASSERT_EQ(receiver.source.Objects(index)->People.size(), 1u);
    EXPECT_EQ(receiver.source.Objects(index)->People[0], (TPeopleOnImage { ann, 1, 2, 3, 4 }));
}

TEST_F(DatabaseRequest, EmptyStatementReportsNothingAndAFailingOneReportsItsError)
{
    // An empty statement: the worker posts no report at all.
    run(TFilesQuery {});
    EXPECT_EQ(receiver.reports, 0);

    // The error text comes from the catalogue and names the missing table.
    run(TFilesQuery { QStringLiteral("SELECT * FROM NO_SUCH_TABLE;"), {}, {} });
    ASSERT_EQ(receiver.reports, 1);
    ASSERT_EQ(receiver.errors.size(), 1u);
    EXPECT_TRUE(receiver.errors[0].contains(QStringLiteral("NO_SUCH_TABLE"))) << receiver.errors[0].toStdString();
}
