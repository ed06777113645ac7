#pragma once

#include <QDateTime>

// The catalogue's date-time value: days since 1899-12-30 in local wall time, the fraction being the time of day.
// Before that day the sign belongs to the day count only (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

namespace vimbrel::db {

// Whole-second local QDateTime <-> TDateTime; an invalid QDateTime gives 0.
TDateTime toDateTime(const QDateTime &value);
QDateTime toQDateTime(TDateTime value);

// Rounds to the nearest second (file dates are kept to whole seconds).
TDateTime roundToSecond(TDateTime value);

// Firebird's day and time-of-day encoding (days since 1858-11-17, ticks of 1/10000 s).
struct Timestamp {
    int date = 0;
    unsigned time = 0;
};
Timestamp toTimestamp(TDateTime value);
TDateTime fromTimestamp(Timestamp value);

} // namespace vimbrel::db
