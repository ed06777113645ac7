/*
 * Converts the catalogue's TDateTime doubles to Firebird's day-and-tick encoding and to QDateTime.
 * Each conversion goes through split and join, which treat a value as a whole day count carrying
 * the sign plus a non-negative tick count, so values before the epoch convert correctly.
 */
#include "platform/db/DateTime.h"

#include <cmath>

namespace vimbrel::db {

namespace {

constexpr qint64 kTicksPerDay = 864000000; // 1/10000 s
constexpr int kEpochShift = 15018; // 1899-12-30 counted from 1858-11-17
const QDate kEpoch(1899, 12, 30);

// Splits into a whole day count and the (positive) time-of-day fraction, in ticks.
void split(TDateTime value, qint64 &days, qint64 &ticks)
{
    // trunc toward zero keeps the day count's sign, and fabs takes the fraction without it: -1.25
    // gives days -1 and 216000000 ticks, which is six hours.
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    ticks = std::llround(std::fabs(value - whole) * kTicksPerDay);
    // Rounding can reach a full day: 0.99999999999 gives 864000000 ticks, which becomes tick 0 of
    // the next day.
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        ++days; // the calendar day after, whatever the sign
    }
}

TDateTime join(qint64 days, qint64 ticks)
{
    const double fraction = static_cast<double>(ticks) / kTicksPerDay;
    // The inverse of split, where the fraction takes the day count's sign: days -1 and 216000000
    // ticks give -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

Timestamp toTimestamp(TDateTime value)
{
    qint64 days = 0;
    qint64 ticks = 0;
    split(value, days, ticks);
    // Adding the shift moves day 0 (1899-12-30) to Firebird's day 15018.
    return { static_cast<int>(days + kEpochShift), static_cast<unsigned>(ticks) };
}

TDateTime fromTimestamp(Timestamp value)
{
    return join(static_cast<qint64>(value.date) - kEpochShift, value.time);
}

TDateTime roundToSecond(TDateTime value)
{
    qint64 days = 0;
    qint64 ticks = 0;
    split(value, days, ticks);
    // Rounds half up to whole seconds of 10000 ticks: 12345 becomes 10000 and 15000 becomes 20000.
    ticks = (ticks + 5000) / 10000 * 10000;
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        ++days; // the calendar day after, whatever the sign
    }
    return join(days, ticks);
}

TDateTime toDateTime(const QDateTime &value)
{
    if (!value.isValid()) {
        return 0;
    }
    const QDateTime local = value.toLocalTime();
    const qint64 days = kEpoch.daysTo(local.date());
    // Milliseconds are truncated, not rounded, before conversion to ticks: 12:00:00.999 gives
    // 432000000.
    const qint64 ticks = static_cast<qint64>(local.time().msecsSinceStartOfDay() / 1000) * 10000;
    return join(days, ticks);
}

QDateTime toQDateTime(TDateTime value)
{
    qint64 days = 0;
    qint64 ticks = 0;
    split(roundToSecond(value), days, ticks);
    // ticks / 10 is milliseconds, always a whole second after roundToSecond.
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ticks / 10)));
}

} // namespace vimbrel::db
