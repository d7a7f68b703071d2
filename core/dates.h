// Dates and times as one number, the TimeValue: seconds since 28 July 1988 12:08:00 local
// wall-clock time (no time-zone correction), held in a double. All calendar arithmetic is
// Gregorian, extended backwards and forwards without limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace taskora {

using TimeValue = double;

// Seconds from 1 January 1988 00:00:00 to the epoch of TimeValue.
constexpr double kSecondsBeforeEpoch = 18101280;

// A TimeValue broken down. ValueOfDate reads only the first six fields.
struct DateRecord {
    int32_t seconds = 0;       // 0-59
    int32_t minutes = 0;       // 0-59
    int32_t hours = 0;         // 0-23
    int32_t day = 0;           // day of month, 1-31
    int32_t month = 0;         // 1-12
    double year = 0;           // a whole year number, beyond the 32-bit range when need be
    int32_t weekday = 0;       // 0 = Monday ... 6 = Sunday
    int32_t dayOfYear = 0;     // 0-based: 1 January is 0
    int32_t leap = 0;          // 1 in a leap year
    int32_t daysInMonth = 0;   // length of this month
    int32_t firstWeekday = 0;  // weekday of the first day of this month
    int32_t week = 0;          // week number 1-53: week 1 holds the year's first Thursday
};

// The calendar steps of StepDate. Each clears the time of day.
enum class DateStep : int {
    NextDay = 1,
    PreviousDay,
    NextWeek,       // to the Monday of the next week
    PreviousWeek,   // to the Sunday of the previous week
    NextMonth,      // to the 1st of the next month
    PreviousMonth,  // to the 1st of the previous month
    NextYear,       // to 1 January of the next year
    PreviousYear,   // to 1 January of the previous year
};

// The present local wall-clock time.
TimeValue NowValue();

// Fills every field of record. A value that is not finite is taken as 0.
void DateOfValue(TimeValue value, DateRecord& record);
DateRecord DateOfValue(TimeValue value);

// The value of record's seconds, minutes, hours, day, month and year; out-of-range fields
// roll over (31 February is 3 March, month 13 is January of the next year). Exact for
// every date, the inverse of DateOfValue. A year that is not finite yields 0.
TimeValue ValueOfDate(const DateRecord& record);

// Steps the date and refills the whole record.
void StepDate(DateRecord& record, DateStep step);

// " 9:05:00 1.2.1995" for five past nine on 1 February 1995: catalogue message 1045
// ("%2ld:%02ld:%02ld %ld.%ld.") with hours, minutes, seconds, day and month, then the year
// (in the general number form beyond the 32-bit range). Always terminated.
int DateText(const DateRecord& record, char* target, size_t size);
std::string DateText(const DateRecord& record);

// Reads an optional time "h:mm[:ss] " and then a date "d.m.y" into record's first six
// fields; out-of-range parts fall back to time 0, day 1, month 1. The other fields are
// left alone.
void ParseDateText(const char* text, DateRecord& record);

// Leap year by the Gregorian rule, and the year's length in days.
int IsLeapYear(double year);
int DaysInYear(double year);

}  // namespace taskora
