/*
 * Tests TSortObject on TImageFileList. Each case builds a list from Spec records in a seeded
 * shuffled order, sorts it, and compares the resulting file names. The cases cover the order under
 * each key with folders first, custom folder and album orders, contexts and keys that leave a list
 * as it is, locale collation of names, overflow in the dimension key, cancellation through
 * OnProgress, and what Assign copies for each context. A suite-wide locale and file-type table
 * keep the outcome the same on every machine.
 */
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/SortObject.h"
#include "core/FileTypes.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace {

// One record. The type is 0 for .bmp, 1 for .jpg and 2 for .png, matching the order in which the
// suite adds the types. folderIndex and albumIndex give the custom position in a folder or album,
// with -1 meaning unset.
struct Spec {
    const char *name;
    bool folder;
    int type; // FileTypes index
    int width, height;
    std::int64_t size;
    double date;
    int rating;
    int folderIndex;
    int albumIndex;
};

// Three folders and four files whose keys order them differently; no two files tie on every key.
const std::vector<Spec> kRecords = {
    { "..", true, -1, 0, 0, 0, 0, 0, -1, -1 },
    { "Zeta", true, -1, 0, 0, 0, 9, 0, -1, -1 },
    { "alpha", true, -1, 0, 0, 0, 8, 0, -1, -1 },
    { "b.jpg", false, 1, 100, 100, 300, 3, 2, 5, -1 },
    { "A.png", false, 2, 50, 50, 300, 1, 5, -1, 2 },
    { "c.bmp", false, 0, 200, 10, 100, 2, 2, 1, -1 },
    { "d.jpg", false, 1, 10, 10, 900, 4, 0, -1, 0 },
};

class SortObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Fixing the default locale makes the name collation independent of the machine running
        // the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Cleared first, so that exactly these three types are registered, in the order the specs'
        // type values use.
        FileTypes.Clear();
        AddFileType(QStringLiteral("BMP"), 5, QStringLiteral("Bitmap"));
        AddFileType(QStringLiteral("JPG"), 9, QStringLiteral("JPEG Image"));
        AddFileType(QStringLiteral("PNG"), 14, QStringLiteral("PNG Image"));
    }
    // Clears the table so that later suites do not see this three-type table.
    static void TearDownTestSuite() { FileTypes.Clear(); }

    // The records in a shuffled order, so the sort has work to do.
    static TImageFileList makeList(const std::vector<Spec> &specs, unsigned seed)
    {
        std::vector<Spec> shuffled = specs;
        // A fixed seed gives the same shuffle on every run, so a failing seed can be repeated.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        TImageFileList list;
        for (const Spec &spec : shuffled) {
            auto *info = new TImageFileInfo;
            info->FileName = QString::fromUtf8(spec.name);
            info->IsFolder = spec.folder;
            info->FileTypeIndex = spec.type;
            info->Width = spec.width;
            info->Height = spec.height;
            info->FileSize = spec.size;
            info->FileDate = spec.date;
            info->SetRating(spec.rating);
            info->FolderIndex = spec.folderIndex;
            info->AlbumIndex = spec.albumIndex;
            // The "/p/" path is only a key in the list; nothing is read from the disk.
            list.Add(QStringLiteral("/p/") + info->FileName, info);
        }
        return list;
    }

    static std::vector<std::string> names(const TImageFileList &list)
    {
        std::vector<std::string> out;
        for (const auto &entry : list) {
            // Returned as std::string so that gtest prints mismatches readably.
            out.push_back(entry.Info->FileName.toStdString());
        }
        return out;
    }
};

struct KeyCase {
    int key;
    std::vector<std::string> filesAscending;
};

void PrintTo(const KeyCase &c, std::ostream *out)
{
    // Labels for keys 0 to 5 in this order; any other value prints "another key".
    const char *const names[] = { "name", "type", "dimensions", "size", "date", "rating" };
    *out << "by " << (c.key >= 0 && c.key < int(std::size(names)) ? names[c.key] : "another key");
}

// Uses the fixture as its base, so the suite's locale and type setup also apply to the
// parameterised cases.
class SortByKey : public SortObjectTest, public ::testing::WithParamInterface<KeyCase> {};

} // namespace

TEST_P(SortByKey, FoldersFirstThenFilesInBothDirections)
{
    const KeyCase &c = GetParam();
    // Each key is checked in both directions with eight shuffles, sixteen sorts in all.
    for (const bool ascending : { true, false }) {
        for (unsigned seed = 0; seed < 8; ++seed) {
            TImageFileList list = makeList(kRecords, seed);
            TSortObject sort;
            sort.SetSortKey(c.key);
            sort.SetAscending(ascending);
            sort.SortList(list);
            // Under every key the folders come first, ordered by name with letter case ignored, so
            // "alpha" comes before "Zeta" although 'Z' has the lower code.
            std::vector<std::string> expected = { "..", "alpha", "Zeta" };
            if (!ascending) {
                // Descending order swaps the two named folders, but ".." stays first.
                std::swap(expected[1], expected[2]);
            }
            std::vector<std::string> files = c.filesAscending;
            if (!ascending) {
                // The whole file order reverses, including ties: A.png and b.jpg both have size
                // 300, and in descending order b.jpg comes before A.png.
                std::reverse(files.begin(), files.end());
            }
            expected.insert(expected.end(), files.begin(), files.end());
            EXPECT_EQ(names(list), expected)
                << "key " << c.key << (ascending ? " ascending" : " descending") << " seed " << seed;
        }
    }
}

// The expected orders use these values. Dimensions are the products: d 10*10=100, c 2000, A 2500,
// b 10000. Ratings 2 and 2 tie for b.jpg and c.bmp, which then go by name.
INSTANTIATE_TEST_SUITE_P(Keys, SortByKey,
    ::testing::Values(KeyCase { TSortObject::KeyName, { "A.png", "b.jpg", "c.bmp", "d.jpg" } },
        // Equal types fall back to the name.
        KeyCase { TSortObject::KeyType, { "c.bmp", "b.jpg", "d.jpg", "A.png" } },
        KeyCase { TSortObject::KeyDimensions, { "d.jpg", "c.bmp", "A.png", "b.jpg" } },
        // A.png and b.jpg have the same size: by name, reversed in descending order.
        KeyCase { TSortObject::KeySize, { "c.bmp", "A.png", "b.jpg", "d.jpg" } },
        KeyCase { TSortObject::KeyDate, { "A.png", "c.bmp", "b.jpg", "d.jpg" } },
        KeyCase { TSortObject::KeyRating, { "d.jpg", "b.jpg", "c.bmp", "A.png" } }));

TEST_F(SortObjectTest, CustomOrderPutsUnorderedFirstAndIgnoresDirection)
{
    struct Case {
        std::uint8_t context;
        std::vector<std::string> expected;
    };
    // Both directions must give the same list, so direction has no effect on custom order.
    const Case cases[] = {
        // Folder order: A.png and d.jpg unset (by name), then c.bmp (1), b.jpg (5).
        { TSortObject::ContextFolder, { "..", "alpha", "Zeta", "A.png", "d.jpg", "c.bmp", "b.jpg" } },
        // Album order: b.jpg and c.bmp unset, then d.jpg (0), A.png (2).
        { TSortObject::ContextAlbum, { "..", "alpha", "Zeta", "b.jpg", "c.bmp", "d.jpg", "A.png" } },
    };
    for (const Case &c : cases) {
        for (const bool ascending : { true, false }) {
            TImageFileList list = makeList(kRecords, 3);
            TSortObject sort;
            sort.Context = c.context;
            sort.SetSortKey(TSortObject::KeyCustom);
            sort.SetAscending(ascending);
            sort.SortList(list);
            EXPECT_EQ(names(list), c.expected) << int(c.context) << ascending;
        }
    }
}

TEST_F(SortObjectTest, ListsWithoutAnOrderToApplyStayAsTheyAre)
{
    const std::vector<std::pair<std::uint8_t, int>> cases = {
        { TSortObject::ContextTimeline, TSortObject::KeyCustom },
        { TSortObject::ContextSearch, TSortObject::KeyCustom },
        { TSortObject::ContextFolder, 7 },
        { TSortObject::ContextFolder, -1 },
    };
    for (const auto &[context, key] : cases) {
        TImageFileList list = makeList(kRecords, 5);
        const auto before = names(list);
        TSortObject sort;
        sort.Context = context;
        sort.SetSortKey(key);
        int comparisons = 0;
        // OnProgress is called once for each comparison; a count of zero shows that no sort took
        // place.
        sort.OnProgress = [&](TSortObject &) { ++comparisons; };
        sort.SortList(list);
        EXPECT_EQ(names(list), before) << int(context) << " key " << key;
        EXPECT_EQ(comparisons, 0);
    }
}

TEST_F(SortObjectTest, NamesCollateByLocaleLetterCaseAside)
{
    // By character codes "Émile" would come after "zoe"; the locale puts it among the e's.
    const std::vector<Spec> specs = {
        { "zoe.jpg", false, 1, 0, 0, 0, 0, 0, -1, -1 },
        { "Émile.jpg", false, 1, 0, 0, 0, 0, 0, -1, -1 },
        { "eva.jpg", false, 1, 0, 0, 0, 0, 0, -1, -1 },
        { "Adam.jpg", false, 1, 0, 0, 0, 0, 0, -1, -1 },
    };
    TImageFileList list = makeList(specs, 1);
    TSortObject sort;
    // The default key is used, and the result shows it sorts by name.
    sort.SortList(list);
    // "Émile" collates as an e and lands before "eva" because 'm' comes before 'v'.
    EXPECT_EQ(names(list), (std::vector<std::string> { "Adam.jpg", "Émile.jpg", "eva.jpg", "zoe.jpg" }));
}

TEST_F(SortObjectTest, DimensionsDoNotOverflowForHugePictures)
{
    const std::vector<Spec> specs = {
        { "huge.jpg", false, 1, 70000, 70000, 0, 0, 0, -1, -1 },
        { "small.jpg", false, 1, 10, 10, 0, 0, 0, -1, -1 },
    };
    TImageFileList list = makeList(specs, 0);
    TSortObject sort;
    sort.SetSortKey(TSortObject::KeyDimensions);
    sort.SortList(list);
    EXPECT_EQ(names(list), (std::vector<std::string> { "small.jpg", "huge.jpg" }));
}

TEST_F(SortObjectTest, CancelledSortLeavesAPermutation)
{
    std::vector<Spec> specs;
    std::vector<std::string> storage;
    // Reserving space keeps the strings from moving, so the c_str pointers held in specs stay
    // valid.
    storage.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so i * 7919 % 5000 hits each value from 0 to 4999
        // exactly once and every name is distinct.
        storage.push_back("f" + std::to_string((i * 7919) % 5000) + ".jpg");
    }
    for (const auto &name : storage) {
        specs.push_back({ name.c_str(), false, 1, 0, 0, 0, 0, 0, -1, -1 });
    }
    // A full sort of 5000 records takes about 5000 * log2(5000), roughly 61,000 comparisons, so
    // even 20000 cancels in mid-sort.
    for (const int stopAfter : { 1, 500, 20000 }) {
        TImageFileList list = makeList(specs, 9);
        std::set<const TImageFileInfo *> before;
        for (const auto &entry : list) {
            before.insert(entry.Info);
        }
        TSortObject sort;
        // Every size is 0, so the comparisons fall back on names and the sort still has work to
        // do.
        sort.SetSortKey(TSortObject::KeySize);
        int comparisons = 0;
        sort.OnProgress = [&](TSortObject &sender) {
            if (++comparisons == stopAfter) {
                sender.Cancel = true;
            }
        };
        sort.SortList(list);
        EXPECT_TRUE(sort.Cancel.load());
        std::set<const TImageFileInfo *> after;
        for (const auto &entry : list) {
            after.insert(entry.Info);
        }
        EXPECT_EQ(list.Count(), 5000);
        EXPECT_EQ(after, before) << "stopped after " << stopAfter;
        // The sort stopped well short of the full n log n comparisons.
        EXPECT_LT(comparisons, stopAfter + 5000);
    }
}

TEST_F(SortObjectTest, AssignTakesKeysContextAndOnlyTheCurrentDirection)
{
    TSortObject source;
    source.Context = TSortObject::ContextAlbum;
    // The album context gets key Date, descending. The search context below gets Rating,
    // descending, and is left current.
    source.SetSortKey(TSortObject::KeyDate);
    source.SetAscending(false);
    source.Context = TSortObject::ContextSearch;
    source.SetSortKey(TSortObject::KeyRating);
    source.SetAscending(false);
    bool called = false;
    source.OnProgress = [&](TSortObject &) { called = true; };

    TSortObject copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Context, TSortObject::ContextSearch);
    EXPECT_EQ(copy.GetSortKey(), TSortObject::KeyRating);
    EXPECT_FALSE(copy.GetAscending());
    copy.Context = TSortObject::ContextAlbum;
    // The album's key was copied, but its direction came back ascending, which is the default.
    EXPECT_EQ(copy.GetSortKey(), TSortObject::KeyDate);
    EXPECT_TRUE(copy.GetAscending()); // only the current context's direction is copied
    ASSERT_TRUE(copy.OnProgress);
    // The copied callback still points at the source's lambda, so calling it sets called.
    copy.OnProgress(copy);
    EXPECT_TRUE(called);
}
