/*
 * Fills TComparObj's conditions from an operator code and operands by picking a function from a
 * table indexed by that code. A check then makes one call with the stored operands. Dates less
 * than a millisecond apart count as equal. DateRange turns the date condition into a widened
 * from-until window for a catalogue query.
 */
#include "search/SearchComparator.h"

#include <algorithm>

namespace {

// One millisecond in days: closer date-times are equal.
constexpr TDateTime kDateTolerance = 1.0 / 86400000.0;

using IntTest = bool (*)(std::int64_t, std::int64_t, std::int64_t);
using DateTest = bool (*)(TDateTime, TDateTime, TDateTime);

// Indexed by TComparObj::Code, so the entry order must follow the enum. The third operand is read
// only by the CodeBetween entry, which includes both ends.
constexpr IntTest kIntTests[] = {
    [](std::int64_t, std::int64_t, std::int64_t) { return true; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v == a; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v != a; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v > a; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v >= a; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v < a; },
    [](std::int64_t v, std::int64_t a, std::int64_t) { return v <= a; },
    [](std::int64_t v, std::int64_t a, std::int64_t b) { return a <= v && v <= b; },
};

bool dateEqual(TDateTime v, TDateTime a)
{
    // Both differences must be under the tolerance. With a = 45000.0 and v = a + 0.5/86400000, v -
    // a is below it and a - v is negative, so the two are equal.
    return v - a < kDateTolerance && a - v < kDateTolerance;
}

bool dateBefore(TDateTime v, TDateTime a)
{
    return a - v >= kDateTolerance;
}

bool dateAfter(TDateTime v, TDateTime a)
{
    return v - a >= kDateTolerance;
}

// Same order as the integer table, plus CodeFromUntil at index 8. MoreOrEqual is !dateBefore, so
// it also accepts a value slightly under a.
constexpr DateTest kDateTests[] = {
    [](TDateTime, TDateTime, TDateTime) { return true; },
    [](TDateTime v, TDateTime a, TDateTime) { return dateEqual(v, a); },
    [](TDateTime v, TDateTime a, TDateTime) { return !dateEqual(v, a); },
    [](TDateTime v, TDateTime a, TDateTime) { return dateAfter(v, a); },
    [](TDateTime v, TDateTime a, TDateTime) { return !dateBefore(v, a); },
    [](TDateTime v, TDateTime a, TDateTime) { return dateBefore(v, a); },
    [](TDateTime v, TDateTime a, TDateTime) { return !dateAfter(v, a); },
    [](TDateTime v, TDateTime a, TDateTime b) { return !dateBefore(v, a) && !dateAfter(v, b); },
    [](TDateTime v, TDateTime a, TDateTime b) { return !dateBefore(v, a) && dateBefore(v, b); },
};

constexpr int kIntCodes = sizeof(kIntTests) / sizeof(kIntTests[0]);
constexpr int kDateCodes = sizeof(kDateTests) / sizeof(kDateTests[0]);

} // namespace

TComparObj::TComparObj()
{
    // The test pointers have no default in the structs; they must be set here before any check
    // calls them.
    for (IntCondition *condition : { &m_width, &m_height, &m_size, &m_rating }) {
        condition->test = kIntTests[CodeAny];
    }
    m_date.test = kDateTests[CodeAny];
}

void TComparObj::setInt(IntCondition &condition, int code, std::int64_t a, std::int64_t b)
{
    // A code of 129 becomes 1 (equal). A negative code stays negative, and like any code past the
    // table it keeps the old test while the operands are still replaced.
    code %= 128;
    if (code >= 0 && code < kIntCodes) {
        condition.test = kIntTests[code];
    }
    condition.a = a;
    condition.b = b;
}

void TComparObj::SetWidthCondition(int code, std::int32_t a, std::int32_t b)
{
    setInt(m_width, code, a, b);
}

void TComparObj::SetHeightCondition(int code, std::int32_t a, std::int32_t b)
{
    setInt(m_height, code, a, b);
}

void TComparObj::SetSizeCondition(int code, std::int64_t a, std::int64_t b)
{
    setInt(m_size, code, a, b);
}

void TComparObj::SetRatingCondition(int code, std::int32_t a, std::int32_t b)
{
    setInt(m_rating, code, a, b);
}

void TComparObj::SetDateCondition(int code, TDateTime a, TDateTime b)
{
    code %= 128;
    if (code >= 0 && code < kDateCodes) {
        m_date.test = kDateTests[code];
        // The code is stored only for dates, because DateRange switches on it.
        m_date.code = code;
    }
    m_date.a = a;
    m_date.b = b;
}

bool TComparObj::DateRange(TDateTime &from, TDateTime &until) const
{
    // The catalogue's timestamps span the years 1 to 9999; the margin covers the tolerance and the rounding of
    // the stored value.
    constexpr TDateTime kFirst = -693593.0;
    constexpr TDateTime kLast = 2958465.0;
    constexpr TDateTime kMargin = 2 * kDateTolerance;
    // For CodeMore with a = 45000.0, from is 45000.0 minus two milliseconds and until is kLast.
    switch (m_date.code) {
    case CodeEqual:
        from = m_date.a - kMargin;
        until = m_date.a + kMargin;
        break;
    case CodeMore:
    case CodeMoreOrEqual:
        from = m_date.a - kMargin;
        until = kLast;
        break;
    case CodeLess:
    case CodeLessOrEqual:
        from = kFirst;
        until = m_date.a + kMargin;
        break;
    case CodeBetween:
    case CodeFromUntil:
        from = m_date.a - kMargin;
        until = m_date.b + kMargin;
        break;
    default:
        return false;
    }
    // Keeps a margin added at either end inside the span of stored timestamps.
    from = std::clamp(from, kFirst, kLast);
    until = std::clamp(until, kFirst, kLast);
    return true;
}
