#pragma once

#include "platform/db/DateTime.h"

#include <cstdint>

// The five property conditions of a search (picture width, picture height, file size, file date, rating), each an
// operator code with one or two operands, and the tests of a picture's values against them. Setting a condition
// picks its test routine once, so a check is one indirect call. A condition never set accepts everything. A value
// type: a search takes its own copy, so checks may run on any thread.
class TComparObj {
public:
    // Operator codes (taken modulo 128). The integer conditions know 0 to 7, the date condition 0 to 8.
    enum Code : int {
        CodeAny = 0,
        CodeEqual = 1,
        CodeNotEqual = 2,
        CodeMore = 3,
        CodeMoreOrEqual = 4,
        CodeLess = 5,
        CodeLessOrEqual = 6,
        CodeBetween = 7, // A <= V <= B
        CodeFromUntil = 8, // dates only: A <= V < B
    };

    TComparObj();

    // A code outside the table stores the operands and keeps the condition's previous test.
    void SetWidthCondition(int code, std::int32_t a, std::int32_t b = 0);
    void SetHeightCondition(int code, std::int32_t a, std::int32_t b = 0);
    void SetSizeCondition(int code, std::int64_t a, std::int64_t b = 0);
    void SetDateCondition(int code, TDateTime a, TDateTime b = 0);
    void SetRatingCondition(int code, std::int32_t a, std::int32_t b = 0);
    void SetDimensionsActive(bool active) { DimensionsActive = active; }

    bool CheckWidth(std::int32_t value) const { return m_width.check(value); }
    bool CheckHeight(std::int32_t value) const { return m_height.check(value); }
    bool CheckSize(std::int64_t value) const { return m_size.check(value); }
    // Date-times less than a millisecond apart are equal.
    bool CheckDate(TDateTime value) const { return m_date.test(value, m_date.a, m_date.b); }
    bool CheckRating(std::int32_t value) const { return m_rating.check(value); }

    // A range of dates, both ends included and a little wider than the date condition, outside which it accepts
    // nothing; false when it is not one range ("any", "not equal"). Lets a catalogue query narrow its rows first.
    bool DateRange(TDateTime &from, TDateTime &until) const;

    // The width and height conditions are in force; without them a search neither reads picture sizes nor tests
    // them.
    bool DimensionsActive = true;

private:
    struct IntCondition {
        bool (*test)(std::int64_t value, std::int64_t a, std::int64_t b);
        std::int64_t a = 0;
        std::int64_t b = 0;
        bool check(std::int64_t value) const { return test(value, a, b); }
    };
    struct DateCondition {
        bool (*test)(TDateTime value, TDateTime a, TDateTime b);
        int code = CodeAny;
        TDateTime a = 0;
        TDateTime b = 0;
    };

    static void setInt(IntCondition &condition, int code, std::int64_t a, std::int64_t b);

    IntCondition m_width;
    IntCondition m_height;
    IntCondition m_size;
    DateCondition m_date;
    IntCondition m_rating;
};
