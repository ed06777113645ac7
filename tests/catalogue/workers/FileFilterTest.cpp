/*
 * Checks TFileFilter::Apply, which removes from a list the files that fail the filter settings and
 * keeps every folder. makeRecord builds heap records with a rating, an album and people tags.
 * filtered copies the full list into a list sharing its records, applies the filter there and
 * returns the remaining names in order. The table covers rating bits, albums, people and name
 * masks, alone and combined; a separate test checks that a stop callback ends the walk early.
 */
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/FileFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A heap record with the given rating, the album as CategoryID and one people tag per index; the
// last argument marks folders.
TImageFileInfo *makeRecord(const char *name, int rating, int album, std::vector<int> people, bool folder = false)
{
    auto *info = new TImageFileInfo;
    info->FileName = QString::fromUtf8(name);
    info->SetRating(rating);
    info->CategoryID = album;
    info->IsFolder = folder;
    for (const int person : people) {
        TPeopleOnImage tag;
        tag.PeopleIndex = person;
        info->People.push_back(tag);
    }
    return info;
}

// The settings are rating bits, albums, people and a name mask, in that order.
struct FilterCase {
    const char *what;
    TFilterSettings settings;
    std::vector<std::string> shown;
};

void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.what;
}

class FilterRule : public ::testing::TestWithParam<FilterCase> {};

std::vector<std::string> filtered(const TFileFilter &filter, TImageFileList &all)
{
    // A second list sharing the same records, so Apply removes entries from it while all keeps
    // every one.
    TImageFileList shown(TImageFileList::SharesRecords);
    for (const auto &entry : all) {
        shown.Add(entry.Path, entry.Info);
    }
    filter.Apply(shown);
    std::vector<std::string> out;
    for (const auto &entry : shown) {
        out.push_back(entry.Info->FileName.toStdString());
    }
    return out;
}

} // namespace

TEST_P(FilterRule, ShowsExactlyThePassingFilesAndEveryFolder)
{
    const FilterCase &c = GetParam();
    TImageFileList all;
    all.Add("/p/..", makeRecord("..", 0, 0, {}, true));
    all.Add("/p/sub", makeRecord("sub", 0, 0, {}, true));
    all.Add("/p/beach.jpg", makeRecord("beach.jpg", 0, 0, {}));
    all.Add("/p/Peak.png", makeRecord("Peak.png", 2, 7, { 1 }));
    all.Add("/p/party.jpg", makeRecord("party.jpg", 5, 3, { 0, 2 }));
    all.Add("/p/park.jpg", makeRecord("park.jpg", 2, 0, { 2 }));
    // Rating bit n passes n stars and bit 0 the unrated: 1u << 2 = 4 passes Peak.png and park.jpg,
    // both rated 2. Album 0 means no album, an album or people list passes on any member, and the
    // mask ignores case.
    EXPECT_EQ(filtered(TFileFilter(c.settings), all), c.shown) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, FilterRule,
    ::testing::Values(
        FilterCase { "nothing chosen", {}, { "..", "sub", "beach.jpg", "Peak.png", "party.jpg", "park.jpg" } },
        FilterCase { "two stars", { 1u << 2, {}, {}, "**" }, { "..", "sub", "Peak.png", "park.jpg" } },
        FilterCase {
            "no rating or five stars", { 1u | 1u << 5, {}, {}, "**" }, { "..", "sub", "beach.jpg", "party.jpg" } },
        FilterCase { "no album", { 0, { 0 }, {}, "**" }, { "..", "sub", "beach.jpg", "park.jpg" } },
        FilterCase { "either album", { 0, { 7, 3 }, {}, "**" }, { "..", "sub", "Peak.png", "party.jpg" } },
        FilterCase { "either person", { 0, {}, { 1, 0 }, "**" }, { "..", "sub", "Peak.png", "party.jpg" } },
        FilterCase { "name letters, case aside", { 0, {}, {}, "*PA*" }, { "..", "sub", "party.jpg", "park.jpg" } },
        FilterCase { "question mark", { 0, {}, {}, "*p?r*" }, { "..", "sub", "party.jpg", "park.jpg" } },
        FilterCase { "conditions combine", { 1u << 2, {}, { 2 }, "*pa*" }, { "..", "sub", "park.jpg" } },
        FilterCase { "unmatched bracket is literal", { 0, {}, {}, "*[pa*" }, { "..", "sub" } }));

TEST(FileFilter, ApplyStopsWhenAsked)
{
    TImageFileList all;
    for (int i = 0; i < 10; ++i) {
        all.Add(QStringLiteral("/p/%1.jpg").arg(i), makeRecord("x.jpg", 0, 0, {}));
    }
    TImageFileList shown(TImageFileList::SharesRecords);
    for (const auto &entry : all) {
        shown.Add(entry.Path, entry.Info);
    }
    int asked = 0;
    // Every file fails; the walk runs from the last entry and stops after three.
    TFileFilter({ 1u << 4, {}, {}, "**" }).Apply(shown, [&] { return ++asked > 3; });
    EXPECT_EQ(shown.Count(), 7);
    EXPECT_EQ(shown.Strings(6), QStringLiteral("/p/6.jpg"));
    EXPECT_EQ(all.Count(), 10);
}
