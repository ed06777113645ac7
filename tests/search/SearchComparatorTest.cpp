/*
 * Checks TComparObj, which holds one condition each for width, height, size, rating and date.
 * Every condition is set by an operator code with one or two operands and tested by the matching
 * Check method. The four integer conditions share one code table; size operands are 64-bit, and
 * dates are TDateTime day counts compared to the millisecond. A condition never set accepts every
 * value.
 */
#include "search/SearchComparator.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// A TDateTime counts days, so one millisecond is 1 / (24 * 60 * 60 * 1000) = 1 / 86,400,000 of a
// day.
constexpr double kMillisecond = 1.0 / 86400000.0;

// Midnight of the given date as a TDateTime.
TDateTime day(int y, int m, int d)
{
    return vimbrel::db::toDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

// One row of the integer table: operator code, operands a and b, the value tested, and whether it
// must pass.
struct IntCase {
    int code;
    std::int64_t a;
    std::int64_t b;
    std::int64_t value;
    bool accepted;
};

} // namespace

// Every operator of the integer conditions, their bounds included, on each of the four integer conditions.
TEST(SearchComparator, IntegerOperatorsOnEveryCondition)
{
    // Reading the rows: code 0 accepts anything; 1 is equal; 2 and 3 both reject 5 and accept 6
    // against operand 5; 4 is greater or equal; 5 is less; 6 is less or equal; 7 is between a and
    // b with both ends included. 135 is 128 + 7 and behaves as 7.
    const IntCase cases[] = {
        { 0, 0, 0, 123, true },
        { 1, 5, 0, 5, true },
        { 1, 5, 0, 4, false },
        { 2, 5, 0, 5, false },
        { 2, 5, 0, 6, true },
        { 3, 5, 0, 5, false },
        { 3, 5, 0, 6, true },
        { 4, 5, 0, 5, true },
        { 4, 5, 0, 4, false },
        { 5, 5, 0, 5, false },
        { 5, 5, 0, 4, true },
        { 6, 5, 0, 5, true },
        { 6, 5, 0, 6, false },
        { 7, 100, 1024, 100, true },
        { 7, 100, 1024, 1024, true },
        { 7, 100, 1024, 99, false },
        { 7, 100, 1024, 1025, false },
        // The top bit of the code is ignored.
        { 135, 100, 1024, 1024, true },
        { 135, 100, 1024, 1025, false },
    };
    for (const IntCase &c : cases) {
        TComparObj comparator;
        // The same row is applied to all four conditions; the int32 casts are safe because every
        // value in the table fits.
        comparator.SetWidthCondition(c.code, static_cast<std::int32_t>(c.a), static_cast<std::int32_t>(c.b));
        comparator.SetHeightCondition(c.code, static_cast<std::int32_t>(c.a), static_cast<std::int32_t>(c.b));
        comparator.SetSizeCondition(c.code, c.a, c.b);
        comparator.SetRatingCondition(c.code, static_cast<std::int32_t>(c.a), static_cast<std::int32_t>(c.b));
        const auto v32 = static_cast<std::int32_t>(c.value);
        EXPECT_EQ(comparator.CheckWidth(v32), c.accepted) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(comparator.CheckHeight(v32), c.accepted) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(comparator.CheckSize(c.value), c.accepted) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(comparator.CheckRating(v32), c.accepted) << "code " << c.code << " value " << c.value;
    }
}

TEST(SearchComparator, SizesBeyondThirtyTwoBits)
{
    // 3 GiB is 3,221,225,472, beyond the int32 maximum of 2,147,483,647.
    const std::int64_t threeGb = 3LL * 1024 * 1024 * 1024;
    TComparObj comparator;
    comparator.SetSizeCondition(TComparObj::CodeMore, 1024LL * 1024 * 1024 * 2);
    EXPECT_TRUE(comparator.CheckSize(threeGb));
    EXPECT_FALSE(comparator.CheckSize(1024));
    comparator.SetSizeCondition(TComparObj::CodeEqual, threeGb);
    EXPECT_TRUE(comparator.CheckSize(threeGb));
    // The same low 32 bits, another size.
    EXPECT_FALSE(comparator.CheckSize(threeGb - (1LL << 32)));
}

TEST(SearchComparator, DatesCompareToTheMillisecond)
{
    // The two days are exactly 1.0 apart.
    const TDateTime today = day(2024, 3, 15);
    const TDateTime tomorrow = day(2024, 3, 16);
    TComparObj comparator;
    // Today: from its first moment up to, not including, tomorrow's.
    comparator.SetDateCondition(TComparObj::CodeFromUntil, today, tomorrow);
    EXPECT_TRUE(comparator.CheckDate(today));
    // 0.75 of a day past midnight is 18:00.
    EXPECT_TRUE(comparator.CheckDate(today + 0.75));
    // FromUntil is half-open: 2 ms before tomorrow passes, tomorrow itself fails.
    EXPECT_TRUE(comparator.CheckDate(tomorrow - 2 * kMillisecond));
    EXPECT_FALSE(comparator.CheckDate(tomorrow));
    EXPECT_FALSE(comparator.CheckDate(today - 2 * kMillisecond));
    // Between includes both ends.
    comparator.SetDateCondition(TComparObj::CodeBetween, today, tomorrow);
    EXPECT_TRUE(comparator.CheckDate(tomorrow));
    EXPECT_FALSE(comparator.CheckDate(tomorrow + 2 * kMillisecond));
    // Half a millisecond apart is equal, not before, not after.
    comparator.SetDateCondition(TComparObj::CodeEqual, today);
    // Half a millisecond falls within one millisecond, so it counts as equal.
    EXPECT_TRUE(comparator.CheckDate(today + kMillisecond / 2));
    EXPECT_FALSE(comparator.CheckDate(today + 2 * kMillisecond));
    // The same half millisecond also makes Less reject the value and MoreOrEqual accept it.
    comparator.SetDateCondition(TComparObj::CodeLess, today);
    EXPECT_FALSE(comparator.CheckDate(today - kMillisecond / 2));
    EXPECT_TRUE(comparator.CheckDate(today - 2 * kMillisecond));
    comparator.SetDateCondition(TComparObj::CodeMoreOrEqual, today);
    EXPECT_TRUE(comparator.CheckDate(today - kMillisecond / 2));
    EXPECT_FALSE(comparator.CheckDate(today - 2 * kMillisecond));
}

// A condition never set accepts everything; a code outside the table keeps the test chosen before and takes the
// new operands.
TEST(SearchComparator, UnsetAndUnknownCodes)
{
    // Before any Set call, even a negative width, a 2^40 size and a negative date pass, and
    // DimensionsActive starts true.
    TComparObj comparator;
    EXPECT_TRUE(comparator.CheckWidth(-7));
    EXPECT_TRUE(comparator.CheckSize(1LL << 40));
    EXPECT_TRUE(comparator.CheckDate(-1000.0));
    EXPECT_TRUE(comparator.CheckRating(5));
    EXPECT_TRUE(comparator.DimensionsActive);

    comparator.SetRatingCondition(TComparObj::CodeMore, 3);
    // Code 8 is outside the table: the "more than" test stays and the operand becomes 1, so 2
    // passes and 1 fails.
    comparator.SetRatingCondition(8, 1);
    EXPECT_TRUE(comparator.CheckRating(2));
    EXPECT_FALSE(comparator.CheckRating(1));
    comparator.SetDateCondition(TComparObj::CodeLess, day(2024, 1, 1));
    // Likewise code 9 keeps Less and takes the 2020 operand, so 2019 passes and 2021 fails.
    comparator.SetDateCondition(9, day(2020, 1, 1));
    EXPECT_TRUE(comparator.CheckDate(day(2019, 6, 1)));
    EXPECT_FALSE(comparator.CheckDate(day(2021, 6, 1)));
}
