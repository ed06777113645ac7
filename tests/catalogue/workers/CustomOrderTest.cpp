/*
 * Checks DropInCustomOrder, which moves the selected files of the shown list to a drop position
 * and renumbers the custom order of the source records. Lists builds a source list that owns seven
 * records and a shown list that shares all of them except "hidden"; both orders start at -1. Each
 * table case runs on fresh Lists, then compares the shown names and the source orders of the
 * case's context. A separate test repeats an identical drop and checks that no record is marked
 * Modified the second time.
 */
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/CustomOrder.h"
#include "catalogue/workers/SortObject.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One drop and its expected outcome; position is a shown index, the files land before the entry
// there, and a position past the end means the end.
struct DropCase {
    const char *what;
    QList<int> selected; // indexes into the shown list, in selection order
    int position;
    std::uint8_t context;
    const char *shownAfter; // names in order, blank-separated
    const char *ordersAfter; // custom order of every source record in source order ("-" for -1)
    bool changed = true;
};

// Lets GoogleTest print the case's description, instead of its raw bytes, when it reports a
// parameter.
void PrintTo(const DropCase &c, std::ostream *out)
{
    *out << c.what;
}

// Source: "..", "sub", a, b, c, d, hidden (filtered out of the shown list).
struct Lists {
    // The source owns the seven records; the shown list holds the same pointers, so a change made
    // through either list is seen in both.
    TImageFileList source { TImageFileList::OwnsRecords, true };
    TImageFileList shown { TImageFileList::SharesRecords, true };
    Lists()
    {
        for (const char *name : { "..", "sub", "a", "b", "c", "d", "hidden" }) {
            auto *record = new TImageFileInfo;
            record->FileName = QString::fromLatin1(name);
            // The two folder entries never take a custom order; in every case their orders stay
            // -1.
            record->IsFolder = record->FileName == QLatin1String("..") || record->FileName == QLatin1String("sub");
            // Both orders start at -1, shown as "-", so a case that reads "-" throughout shows
            // that nothing was numbered.
            record->FolderIndex = -1;
            record->AlbumIndex = -1;
            source.Add(record->FileName, record);
            if (record->FileName != QLatin1String("hidden")) {
                shown.Add(record->FileName, record);
            }
        }
    }
    std::string shownNames() const
    {
        QStringList out;
        for (const auto &entry : shown) {
            out.append(entry.Path);
        }
        return out.join(QLatin1Char(' ')).toStdString();
    }
    // Any context other than album reads FolderIndex, which is why the timeline case shows "-"
    // throughout.
    std::string orders(std::uint8_t context) const
    {
        QStringList out;
        for (const auto &entry : source) {
            const int order = context == TSortObject::ContextAlbum ? entry.Info->AlbumIndex : entry.Info->FolderIndex;
            out.append(order < 0 ? QStringLiteral("-") : QString::number(order));
        }
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

class DropInCustomOrderTable : public ::testing::TestWithParam<DropCase> {};

} // namespace

TEST_P(DropInCustomOrderTable, MovesTheSelectedFilesAndNumbersTheWholeSource)
{
    const DropCase &c = GetParam();
    Lists lists;
    // For "one file to the front", c at shown index 4 goes before a at index 2, giving c a b d;
    // the files are numbered from 0 in that order (a 1, b 2, c 0, d 3), the hidden record follows
    // with 4, and the folders keep -1.
    EXPECT_EQ(DropInCustomOrder(lists.shown, lists.source, c.selected, c.position, c.context), c.changed);
    EXPECT_EQ(lists.shownNames(), c.shownAfter);
    EXPECT_EQ(lists.orders(c.context), c.ordersAfter);
}

// Shown: 0 "..", 1 "sub", 2 a, 3 b, 4 c, 5 d.
INSTANTIATE_TEST_SUITE_P(Table, DropInCustomOrderTable,
    ::testing::Values(
        DropCase { "one file to the front", { 4 }, 2, TSortObject::ContextFolder, ".. sub c a b d", "- - 1 2 0 3 4" },
        DropCase { "one file to the end", { 2 }, 6, TSortObject::ContextFolder, ".. sub b c d a", "- - 3 0 1 2 4" },
        DropCase { "before the folders is after them", { 5 }, 0, TSortObject::ContextFolder, ".. sub d a b c",
            "- - 1 2 3 0 4" },
        DropCase { "two files keep their selection order", { 5, 2 }, 4, TSortObject::ContextFolder, ".. sub b d a c",
            "- - 2 0 3 1 4" },
        DropCase { "a drop onto itself changes nothing of the order", { 3 }, 3, TSortObject::ContextFolder,
            ".. sub a b c d", "- - 0 1 2 3 4" },
        DropCase { "folders in the selection stay", { 1, 4 }, 2, TSortObject::ContextFolder, ".. sub c a b d",
            "- - 1 2 0 3 4" },
        DropCase { "only folders selected: nothing", { 0, 1 }, 4, TSortObject::ContextFolder, ".. sub a b c d",
            "- - - - - - -", false },
        DropCase { "a position past the end is the end", { 3 }, 99, TSortObject::ContextFolder, ".. sub a c d b",
            "- - 0 3 1 2 4" },
        DropCase { "the album order in the album context", { 4 }, 2, TSortObject::ContextAlbum, ".. sub c a b d",
            "- - 1 2 0 3 4" },
        DropCase { "no order kept in the timeline", { 4 }, 2, TSortObject::ContextTimeline, ".. sub c a b d",
            "- - - - - - -" }));

TEST(DropInCustomOrder, MarksOnlyRecordsWhoseOrderChanged)
{
    Lists lists;
    // The first drop numbers every file, turning all the -1 orders into 0 to 4.
    ASSERT_TRUE(DropInCustomOrder(lists.shown, lists.source, { 2 }, 3, TSortObject::ContextFolder));
    for (const auto &entry : lists.source) {
        // Clears the flags the first drop set, so only marks from the second drop remain.
        entry.Info->Modified = 0;
    }
    // The same order again: nothing to write back.
    ASSERT_TRUE(DropInCustomOrder(lists.shown, lists.source, { 2 }, 3, TSortObject::ContextFolder));
    for (const auto &entry : lists.source) {
        EXPECT_FALSE(entry.Info->Modified) << entry.Path.toStdString();
    }
}
