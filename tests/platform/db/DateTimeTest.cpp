/*
 * Checks the conversions between TDateTime day numbers, Timestamp date and time pairs, and
 * QDateTime, and the rounding of TDateTime to whole seconds.
 */
#include "platform/db/DateTime.h"

#include <gtest/gtest.h>

using namespace vimbrel::db;

TEST(DateTime, TimestampEncodingTable)
{
    struct Case {
        TDateTime value;
        int date;
        unsigned time;
    };
    // Timestamp.date is the day number plus 15018, and time counts units of 1/10000 second: 1.5
    // gives 15019 and 0.5 x 86400 x 10000 = 432000000.
    const Case cases[] = {
        { 0.0, 15018, 0 }, // 1899-12-30
        { 1.5, 15019, 432000000 }, // 1899-12-31 12:00
        { -1.25, 15017, 216000000 }, // 1899-12-29 06:00: the sign is the day's only
        { 45000.0 + 1.0 / 86400, 60018, 10000 },
    };
    for (const Case &c : cases) {
        const Timestamp t = toTimestamp(c.value);
        EXPECT_EQ(t.date, c.date) << c.value;
        EXPECT_EQ(t.time, c.time) << c.value;
        EXPECT_DOUBLE_EQ(fromTimestamp(t), c.value) << c.value;
    }
}

TEST(DateTime, RoundsToWholeSecondsAcrossMidnight)
{
    // 0.4 seconds before midnight rounds up into the next day, 45001.
    const TDateTime almostMidnight = 45000.0 + (86400 - 0.4) / 86400;
    EXPECT_DOUBLE_EQ(roundToSecond(almostMidnight), 45001.0);
    const TDateTime withMillis = 45000.0 + (3600 + 0.6) / 86400;
    EXPECT_DOUBLE_EQ(roundToSecond(withMillis), 45000.0 + 3601.0 / 86400);
}

TEST(DateTime, QDateTimeRoundTripInLocalTime)
{
    const QDateTime stamp(QDate(2023, 7, 14), QTime(18, 5, 9));
    const TDateTime value = toDateTime(stamp);
    EXPECT_EQ(toQDateTime(value), stamp);
    EXPECT_EQ(static_cast<int>(value), static_cast<int>(QDate(1899, 12, 30).daysTo(QDate(2023, 7, 14))));
    // An invalid QDateTime maps to day 0.
    EXPECT_EQ(toDateTime(QDateTime()), 0.0);
    // Milliseconds are dropped: the catalogue keeps file dates to the second.
    EXPECT_EQ(toDateTime(stamp.addMSecs(700)), value);
}
