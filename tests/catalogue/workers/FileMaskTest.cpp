#include "catalogue/workers/FileMask.h"

#include <gtest/gtest.h>

using vimbrel::workers::FileMask;

namespace {

struct MaskCase {
    const char *mask;
    const char *name;
    bool matches;
};

void PrintTo(const MaskCase &c, std::ostream *out)
{
    *out << '"' << c.mask << "\" against \"" << c.name
         << (c.matches ? "\", expected to match" : "\", expected not to match");
}

class FileMaskCases : public ::testing::TestWithParam<MaskCase> {};

} // namespace

TEST_P(FileMaskCases, Matches)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(FileMask(QString::fromUtf8(c.mask)).Matches(QString::fromUtf8(c.name)), c.matches)
        << c.mask << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, FileMaskCases,
    ::testing::Values(
        // The filter's empty box gives "**": everything, the empty name included.
        MaskCase { "**", "", true }, MaskCase { "**", "IMG_0001.JPG", true },
        // Contained text, letter case aside, also beyond ASCII.
        MaskCase { "*ab*", "xxABxx.jpg", true }, MaskCase { "*ab*", "a-b.jpg", false },
        MaskCase { "*straße*", "STRASSE.jpg", false }, MaskCase { "*Ärger*", "ärger.png", true },
        // "?" is exactly one character.
        MaskCase { "*a?c*", "abc", true }, MaskCase { "a?c", "ac", false }, MaskCase { "a?c", "abbc", false },
        // Anchoring without asterisks.
        MaskCase { "img*.jpg", "IMG_1.JPG", true }, MaskCase { "img*.jpg", "IMG_1.JPG.bak", false },
        // Back-tracking over several asterisks.
        MaskCase { "*a*b*c", "aXbXbXc", true }, MaskCase { "*a*b*c", "aXcXb", false },
        // Sets, ranges, complements, letter case aside.
        MaskCase { "[abc]*", "Beach.jpg", true }, MaskCase { "[a-c]*", "dune.jpg", false },
        MaskCase { "[A-C]*", "cat.jpg", true }, MaskCase { "[!a-c]*", "dune.jpg", true },
        MaskCase { "[!a-c]*", "Cat.jpg", false }, MaskCase { "*[0-9][0-9].*", "p12.jpg", true },
        // An unmatched or empty bracket is an ordinary character, never an error.
        MaskCase { "*[abc*", "x[abc.jpg", true }, MaskCase { "*[abc*", "xabc.jpg", false },
        MaskCase { "*[*", "[", true }, MaskCase { "*[]*", "a[]b", true }, MaskCase { "*]*", "a]b", true }));

// The catalogue is asked with the mask's LIKE pattern before the mask decides: the pattern must never lose a name
// the mask matches, and it keeps SQL's own wildcards literal.
TEST(FileMask, LikePatternKeepsEveryMatchAndEscapesSqlWildcards)
{
    const struct {
        const char *mask;
        const char *pattern;
    } cases[] = {
        { "**", "%" },
        { "*img*01*", "%IMG%01%" },
        { "*IMG_000?.JPG*", "%IMG\\_000_.JPG%" },
        { "*50%*", "%50\\%%" },
        { "*a\\b*", "%A\\\\B%" },
        // Sets, letters beyond ASCII and the two ASCII letters other characters fold to match any one character.
        { "*[a-c]x*", "%_X%" },
        { "*Ärger*", "%_RGER%" },
        { "*ks*", "%__%" },
        // An unclosed bracket is itself.
        { "*[x*", "%[X%" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileMask(QString::fromUtf8(c.mask)).LikePattern(), QString::fromUtf8(c.pattern)) << c.mask;
    }
}
