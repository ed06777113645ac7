/*
 * Tests TImageFileInfo, the in-memory record of one image, and TImageFileList, an ordered list of
 * paths each carrying a record. The record tests cover defaults, the rating and its bit mask,
 * which setters mark the record modified, deep copying of tag lists, and turning orientation codes
 * into an angle and a flip. The list tests check which mode frees its records, and that lookup by
 * path stays exact and follows every reordering, with or without the hash index.
 */
#include "catalogue/ImageFileInfo.h"
#include "catalogue/ImageFileList.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ImageFileInfo, NewRecordIsCleared)
{
    const TImageFileInfo info;
    EXPECT_EQ(info.FileTypeIndex, -1);
    EXPECT_EQ(info.FolderIndex, -1);
    EXPECT_EQ(info.AlbumIndex, -1);
    // RatingMask is 1 shifted left by the rating, so rating 0 gives 1.
    EXPECT_EQ(info.RatingMask, 1);
    EXPECT_EQ(info.ID, 0);
    EXPECT_EQ(info.RowSpacing, 0.0);
}

TEST(ImageFileInfo, SetRatingCapsAndKeepsMask)
{
    TImageFileInfo info;
    // Ratings are clamped to 0..5: 7 becomes 5 with mask 32, and -3 becomes 0 with mask 1.
    info.SetRating(7);
    EXPECT_EQ(info.Rating, 5);
    EXPECT_EQ(info.RatingMask, 32);
    info.SetRating(2);
    EXPECT_EQ(info.RatingMask, 4);
    // Changing the rating through SetRating does not mark the record modified.
    EXPECT_FALSE(info.Modified);
    info.SetRating(-3);
    EXPECT_EQ(info.Rating, 0);
    EXPECT_EQ(info.RatingMask, 1);
}

TEST(ImageFileInfo, IndexSettersMarkOnlyChanges)
{
    TImageFileInfo info;
    // Setting an index to the value it already holds leaves Modified false.
    info.SetFolderIndex(-1);
    info.SetAlbumIndex(-1);
    EXPECT_FALSE(info.Modified);
    info.SetAlbumIndex(4);
    EXPECT_TRUE(info.Modified);
    EXPECT_EQ(info.AlbumIndex, 4);
}

TEST(ImageFileInfo, CopyOwnsItsTags)
{
    TImageFileInfo source;
    source.FileName = QStringLiteral("a.jpg");
    source.SetRating(3);
    source.FileSize = 5'000'000'000LL;
    source.People = { { 0, 1, 2, 3, 4 }, { 1, 5, 6, 7, 8 }, { 2, 9, 10, 11, 12 } };
    source.UnlistedPeople = { { 77, 1, 1, 2, 2 } };
    TImageFileInfo target;
    // The target gets its own People vector, so editing or shrinking it leaves the source's three
    // tags unchanged.
    CopyFileInfo(&target, &source);
    EXPECT_EQ(target.FileName, source.FileName);
    // Rating 3 gives a copied mask of 8.
    EXPECT_EQ(target.RatingMask, 8);
    EXPECT_EQ(target.FileSize, source.FileSize);
    EXPECT_EQ(target.UnlistedPeople, source.UnlistedPeople);
    target.People[1].Top = 99;
    target.People.pop_back();
    EXPECT_EQ(source.People.size(), 3u);
    EXPECT_EQ(source.People[1].Top, 5);
}

TEST(ImageFileInfo, OrientationTable)
{
    struct Case {
        int orientation;
        double angleBefore;
        double angle;
        int vfliped;
    };
    // Codes 2 to 8 start from angle 0 and set the angle and the vertical flip, so mirrored cases
    // become a rotation plus a vertical flip; 4, for example, is 180 with a flip. For 1 and for
    // the out-of-range 0 and 9 the earlier angle of 90 stays. HFliped is never set.
    const Case cases[] = {
        { 0, 90, 90, 0 },
        { 1, 90, 90, 0 },
        { 2, 0, 0, 1 },
        { 3, 0, 180, 0 },
        { 4, 0, 180, 1 },
        { 5, 0, 90, 1 },
        { 6, 0, 90, 0 },
        { 7, 0, 270, 1 },
        { 8, 0, 270, 0 },
        { 9, 90, 90, 0 },
    };
    for (const Case &c : cases) {
        TImageFileInfo info;
        info.Angle = c.angleBefore;
        OrientationToTransform(c.orientation, &info);
        EXPECT_EQ(info.Angle, c.angle) << c.orientation;
        EXPECT_EQ(info.VFliped, c.vfliped) << c.orientation;
        EXPECT_EQ(info.HFliped, 0) << c.orientation;
    }
}

// Which list frees what is checked by the address sanitizer build (leaks, use after free, double free).
TEST(ImageFileList, OwningListFreesAndSharingListDoesNot)
{
    TImageFileList source;
    // The default list owns its records, while a SharesRecords list holds the same pointers
    // without owning them, so deleting from or clearing shown must not free them.
    TImageFileList shown(TImageFileList::SharesRecords);
    for (int i = 0; i < 4; ++i) {
        auto *record = new TImageFileInfo;
        record->FileName = QStringLiteral("%1.jpg").arg(i);
        source.Add(QStringLiteral("/p/%1.jpg").arg(i), record);
        shown.Add(source.Strings(i), record);
    }
    shown.Delete(0);
    shown.Clear();
    EXPECT_EQ(source.Objects(0)->FileName, QStringLiteral("0.jpg"));
    source.Delete(1);
    // Extract removes the entry and gives its record to the caller, here a unique_ptr.
    std::unique_ptr<TImageFileInfo> taken(source.Extract(0));
    EXPECT_EQ(taken->FileName, QStringLiteral("0.jpg"));
    // Moving hands over the entries and their ownership, leaving source empty.
    TImageFileList moved = std::move(source);
    EXPECT_EQ(moved.Count(), 2);
    EXPECT_EQ(source.Count(), 0);
    EXPECT_TRUE(moved.OwnsObjects());
    // TakeAll empties the list and hands the records out, so the loop below has to delete them.
    const auto entries = moved.TakeAll();
    EXPECT_EQ(moved.Count(), 0);
    for (const auto &entry : entries) {
        delete entry.Info;
    }
}

TEST(ImageFileList, LookupIsExactWithAndWithoutIndex)
{
    // The same checks run without and then with the hash index, and both must give the same
    // answers.
    for (const bool hashed : { false, true }) {
        TImageFileList list(TImageFileList::OwnsRecords, hashed);
        list.Add(QStringLiteral("/p/A.jpg"), new TImageFileInfo);
        list.Add(QStringLiteral("/p/a.jpg"), new TImageFileInfo);
        // Lookup is case-sensitive, and with duplicate paths IndexOf returns the first one.
        list.Add(QStringLiteral("/p/A.jpg"), new TImageFileInfo);
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/A.jpg")), 0) << hashed;
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/a.jpg")), 1) << hashed;
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/a.JPG")), -1) << hashed;
        // The index follows changes of order.
        list.Delete(0);
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/A.jpg")), 1) << hashed;
        list.Insert(0, QStringLiteral("/p/b.jpg"), new TImageFileInfo);
        // After Insert the order is b, a, A, and Move(0, 2) makes it a, A, b.
        list.Move(0, 2);
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/b.jpg")), 2) << hashed;
        // Comparing QString orders by code units, so "A" sorts before "a" and the order becomes A,
        // a, b.
        list.Sort([](const auto &x, const auto &y) { return x.Path < y.Path; });
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/A.jpg")), 0) << hashed;
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/b.jpg")), 2) << hashed;
        list.Exchange(0, 2);
        EXPECT_EQ(list.IndexOf(QStringLiteral("/p/b.jpg")), 0) << hashed;
    }
}
