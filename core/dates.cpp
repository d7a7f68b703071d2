#include "core/dates.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/message_catalogue.h"
#include "core/numbers.h"

namespace taskora {

namespace {

constexpr int kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
constexpr int kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int kDaysPerCycle = 146097;  // 400 Gregorian years
constexpr double kSecondsPerDay = 86400;
constexpr int kDateTextMessage = 1045;
constexpr const char* kDefaultDateFormat = "%2ld:%02ld:%02ld %ld.%ld.";

int isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1 January 1988 through 31 December of year 1988 + i, for a year i of the
// 400-year cycle that starts in 1988.
int daysThroughYear(int i) { return i / 4 + 365 * i - (i - 12) / 100 + 366; }

// Days in the years 0 .. h - 1 of a 400-year cycle starting at a year divisible by 400.
int daysBeforeYearOfCycle(int h) { return 365 * h + (h + 3) / 4 - (h + 99) / 100 + (h + 399) / 400; }

// Day number (day 0 = 28 July 1988) of 1 January of year 0, so that whole cycles of 400
// years from year 0 are counted exactly.
constexpr double kDaysFromYearZero = 726312;

int positiveMod(double value, int modulus) {
    double r = std::fmod(value, double(modulus));
    if (r < 0) r += modulus;
    int result = int(r);
    return result >= modulus ? 0 : result;
}

void fillWeek(DateRecord& record, int cycleYear) {
    int janFirst = (record.weekday - record.dayOfYear % 7 + 7) % 7;
    int k = (record.dayOfYear + janFirst) / 7;
    int week;
    if (janFirst < 4) {
        week = k + 1;
    } else {
        week = k;
        if (k == 0) {
            if (janFirst == 4)
                week = 53;
            else if (janFirst == 6)
                week = 52;
            else
                week = isLeap(cycleYear - 1) ? 53 : 52;
        }
    }
    if (k > 50 && week == 53) {
        int nextJanFirst = (365 + isLeap(cycleYear) + janFirst) % 7;
        if (nextJanFirst < 4) week = 1;
    }
    record.week = week;
}

}  // namespace

int IsLeapYear(double year) {
    if (!std::isfinite(year)) return 0;
    return std::fmod(year, 4) == 0 && (std::fmod(year, 100) != 0 || std::fmod(year, 400) == 0);
}

int DaysInYear(double year) { return 365 + IsLeapYear(year); }

TimeValue NowValue() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    DateRecord record;
    record.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
    record.minutes = local.tm_min;
    record.hours = local.tm_hour;
    record.day = local.tm_mday;
    record.month = local.tm_mon + 1;
    record.year = double(local.tm_year) + 1900;
    return ValueOfDate(record);
}

void DateOfValue(TimeValue value, DateRecord& record) {
    if (!std::isfinite(value)) value = 0;
    double w = std::floor(value + kSecondsBeforeEpoch);
    double dayNumber = std::floor(w / kSecondsPerDay);
    double secondOfDay = w - dayNumber * kSecondsPerDay;
    int s = secondOfDay < 0 ? 0 : secondOfDay > 86399 ? 86399 : int(secondOfDay);

    double cycles = std::floor(dayNumber / kDaysPerCycle);
    double rest = dayNumber - cycles * kDaysPerCycle;
    // Far beyond 2^53 days the subtraction is no longer exact; stay inside the cycle.
    int r = rest < 0 ? 0 : rest >= kDaysPerCycle ? kDaysPerCycle - 1 : int(rest);

    int i = r / 365 - 1;
    if (i < 0) i = 0;
    while (r >= daysThroughYear(i)) ++i;
    int cycleYear = 1988 + i;
    record.year = cycleYear + 400 * cycles;
    record.dayOfYear = i == 0 ? r : r - daysThroughYear(i - 1);
    record.leap = isLeap(cycleYear);

    int remainder = record.dayOfYear;
    int month = 0;
    while (month < 11 && remainder >= kDaysInMonth[record.leap][month]) remainder -= kDaysInMonth[record.leap][month++];
    record.month = month + 1;
    record.day = remainder + 1;
    record.daysInMonth = kDaysInMonth[record.leap][month];

    record.hours = s / 3600;
    record.minutes = (s % 3600) / 60;
    record.seconds = s % 60;

    record.weekday = positiveMod(dayNumber + 4, 7);
    record.firstWeekday = ((record.weekday - (record.day - 1)) % 7 + 7) % 7;
    fillWeek(record, cycleYear);
}

DateRecord DateOfValue(TimeValue value) {
    DateRecord record;
    DateOfValue(value, record);
    return record;
}

TimeValue ValueOfDate(const DateRecord& record) {
    if (!std::isfinite(record.year)) return 0;
    double year = std::floor(record.year);
    // A month outside 1-12 carries into the year instead of reading past the tables.
    int64_t monthIndex = int64_t(record.month) - 1;
    int64_t yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    monthIndex -= yearCarry * 12;
    year += double(yearCarry);

    double cycles = std::floor(year / 400);
    double h = year - 400 * cycles;
    int yearOfCycle = h < 0 ? 0 : h > 399 ? 399 : int(h);
    int leap = isLeap(yearOfCycle);
    double days = cycles * kDaysPerCycle + kDaysBeforeMonth[leap][monthIndex] + double(record.day) +
                  daysBeforeYearOfCycle(yearOfCycle) - kDaysFromYearZero;
    return days * kSecondsPerDay - 43680 + double(record.seconds) + 60.0 * record.minutes +
           3600.0 * record.hours;
}

void StepDate(DateRecord& record, DateStep step) {
    DateOfValue(ValueOfDate(record), record);
    record.seconds = record.minutes = record.hours = 0;
    auto refill = [&record] { DateOfValue(ValueOfDate(record), record); };
    auto nextDay = [&] {
        if (++record.day > record.daysInMonth) {
            record.day = 1;
            if (++record.month > 12) {
                record.month = 1;
                record.year += 1;
            }
        }
        refill();
    };
    auto previousDay = [&] {
        if (--record.day < 1) {
            if (--record.month < 1) {
                record.month = 12;
                record.year -= 1;
            }
            record.day = kDaysInMonth[IsLeapYear(record.year)][record.month - 1];
        }
        refill();
    };
    switch (step) {
    case DateStep::NextDay:
        nextDay();
        break;
    case DateStep::PreviousDay:
        previousDay();
        break;
    case DateStep::NextWeek:
    case DateStep::PreviousWeek: {
        int week = record.week;
        for (int guard = 0; guard < 8 && record.week == week; ++guard)
            step == DateStep::NextWeek ? nextDay() : previousDay();
        break;
    }
    case DateStep::NextMonth:
        record.day = 1;
        if (++record.month > 12) {
            record.month = 1;
            record.year += 1;
        }
        refill();
        break;
    case DateStep::PreviousMonth:
        record.day = 1;
        if (--record.month < 1) {
            record.month = 12;
            record.year -= 1;
        }
        refill();
        break;
    case DateStep::NextYear:
    case DateStep::PreviousYear:
        record.day = record.month = 1;
        record.year += step == DateStep::NextYear ? 1 : -1;
        refill();
        break;
    }
}

int DateText(const DateRecord& record, char* target, size_t size) {
    if (!target || size == 0) return 0;
    target[0] = 0;
    std::initializer_list<FormatArg> args = {long(record.hours), long(record.minutes), long(record.seconds),
                                             long(record.day), long(record.month)};
    char format[256];
    int ok = MessageText(kDateTextMessage, format, sizeof format) && FormatText(format, target, size, args);
    if (!ok) std::snprintf(target, size, kDefaultDateFormat, long(record.hours), long(record.minutes),
                           long(record.seconds), long(record.day), long(record.month));
    char year[64];
    if (std::fabs(record.year) <= 2147483647.0)
        std::snprintf(year, sizeof year, "%ld", long(record.year));
    else
        GeneralNumberText(record.year, year, sizeof year);
    size_t used = std::strlen(target);
    std::snprintf(target + used, size - used, "%s", year);
    return int(std::strlen(target));
}

std::string DateText(const DateRecord& record) {
    char text[512];
    DateText(record, text, sizeof text);
    return text;
}

void ParseDateText(const char* text, DateRecord& record) {
    if (!text) text = "";
    const char* end = text + std::strlen(text);
    const char* reading = text;
    int hours = 0, minutes = 0, seconds = 0;
    const char* colon = std::strchr(text, ':');
    if (colon && colon[1]) {
        bool accepted = false;
        hours = ParseInteger(text);
        if (hours >= 0 && hours <= 24) {
            minutes = ParseInteger(colon + 1);
            reading = colon + 1;
            if (minutes >= 0 && minutes <= 59) {
                const char* second = std::strchr(colon + 1, ':');
                // Without a second colon the seconds are 0 and the rest of the text is used up.
                reading = second ? second + 1 : end;
                seconds = second ? ParseInteger(second + 1) : 0;
                if (seconds >= 0 && seconds <= 59) {
                    accepted = true;
                    const char* space = std::strchr(reading, ' ');
                    reading = space ? space + 1 : end;
                }
            }
        }
        if (!accepted) hours = minutes = seconds = 0;
    }
    record.hours = hours;
    record.minutes = minutes;
    record.seconds = seconds;

    int day = ParseInteger(reading);
    record.day = day >= 1 && day <= 31 ? day : 1;
    const char* point = std::strchr(reading, '.');
    int month = point ? ParseInteger(point + 1) : 0;
    record.month = month >= 1 && month <= 12 ? month : 1;
    const char* yearPoint = point ? std::strchr(point + 1, '.') : nullptr;
    record.year = yearPoint ? ParseNumber(yearPoint + 1) : 0;
}

}  // namespace taskora
