/*
 * Checks the date and number conversions against tables of worked cases and against a second
 * calendar computed here. The helpers at the top turn a civil date into a day count and from it
 * derive the expected value, weekday and ISO week, so the expectations do not lean on the
 * functions under test. Date values are seconds counted from 28 July 1988, 12:08:00, and most
 * tests go from fields to value, back to fields, or both. Two tests alter process-wide settings,
 * the catalogue path and TZ, and put something back afterwards so that other tests are not
 * affected.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/message_catalogue.h"
#include "core/numbers.h"

namespace taskora {
namespace {

// An independent civil calendar: days since 1 January 1970 of a Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, so January and February belong to the previous one and a
    // leap day falls at its very end.
    y -= m <= 2;
    // Subtracting 399 first makes the truncating division round down for negative years: y = -1
    // gives era -1 and yoe 399, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Five months starting in March span 153 days, and the formula spreads them over the months.
    // For 28 July the month index is 4, (153 * 4 + 2) / 5 = 122 days precede 1 July, and doy
    // becomes 149.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 days separate 1 March of year 0 from 1
    // January 1970. 28 July 1988 has era 4 and doe 141863, which gives 584388 + 141863 - 719468 =
    // 6783.
    return era * 146097 + doe - 719468;
}

const int64_t kEpochDay = daysFromCivil(1988, 7, 28);

// 43680 seconds are 12:08, the time of day at which the value is 0. 1 January 1988 lies 209 days
// before the epoch day, so its midnight is -209 * 86400 - 43680 = -18101280. Whole seconds of this
// size are exact in a double, which lets the tests compare with EXPECT_EQ.
double expectedValue(int64_t y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return double(daysFromCivil(y, m, d) - kEpochDay) * 86400 - 43680 + hh * 3600 + mm * 60 + ss;
}

// Monday is 0 and Sunday 6. The remainder of a negative day count is negative in C++, so 7 is
// added before the shift: day -1 gives -1 + 7 + 3 = 9, hence 2, a Wednesday.
int weekdayOf(int64_t days) { return int(((days % 7) + 7 + 3) % 7); }  // 1.1.1970 was a Thursday

// Expects m from 1 to 12. The leap test only compares remainders with zero, so it holds for
// negative years as well.
int daysInMonthOf(int64_t y, int m) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return m == 2 && leap ? 29 : lengths[m - 1];
}

// Week 1 holds the year's first Thursday: the week of a date is that of its Thursday.
int isoWeekOf(int64_t days) {
    // 1 January 2021 is a Friday, so its Thursday is 31 December 2020. That is 365 days after 1
    // January 2020, and 365 / 7 + 1 makes it week 53.
    int64_t thursday = days - weekdayOf(days) + 3;
    // The guess must not be too early, because the loop below only steps backwards. Dividing by
    // 365 and adding 2 starts late enough for the years 1600 to 2500 that the tests pass in.
    int64_t year = 1970 + thursday / 365 + 2;
    while (daysFromCivil(year, 1, 1) > thursday) --year;
    return int((thursday - daysFromCivil(year, 1, 1)) / 7 + 1);
}

// Sets only the fields that make up a date and time. Weekday, week and the other derived fields
// stay as DateRecord initialises them, so tests that need them go through DateOfValue first.
DateRecord dateOf(double year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0) {
    DateRecord record;
    record.year = year;
    record.month = month;
    record.day = day;
    record.hours = hours;
    record.minutes = minutes;
    record.seconds = seconds;
    return record;
}

TEST(Dates, KnownDatesBothWays) {
    // dayOfYear counts from 0, so 1 January is 0 and 31 December 2024 is 365. Both weekday columns
    // start with Monday as 0, and firstWeekday is that of the first of the month: July 1988 began
    // on a Friday, 4.
    struct Case {
        double value;
        int day, month, year, hours, minutes, seconds, weekday, dayOfYear, week, leap, daysInMonth,
            firstWeekday;
    };
    const Case cases[] = {
        {0, 28, 7, 1988, 12, 8, 0, 3, 209, 30, 1, 31, 4},
        {-18101280, 1, 1, 1988, 0, 0, 0, 4, 0, 53, 1, 31, 4},
        {expectedValue(1995, 2, 1, 9, 5, 0), 1, 2, 1995, 9, 5, 0, 2, 31, 5, 0, 28, 2},
        {expectedValue(2024, 12, 31, 23, 59, 59), 31, 12, 2024, 23, 59, 59, 1, 365, 1, 1, 31, 6},
        {expectedValue(2021, 1, 1), 1, 1, 2021, 0, 0, 0, 4, 0, 53, 0, 31, 4},
        {expectedValue(2010, 1, 3), 3, 1, 2010, 0, 0, 0, 6, 2, 53, 0, 31, 4},
        {expectedValue(2000, 2, 29, 6, 30, 1), 29, 2, 2000, 6, 30, 1, 1, 59, 9, 1, 29, 1},
        {expectedValue(1900, 3, 1), 1, 3, 1900, 0, 0, 0, 3, 59, 9, 0, 31, 3},
        {expectedValue(1, 1, 1), 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DateRecord record = DateOfValue(c.value);
        EXPECT_EQ(record.day, c.day);
        EXPECT_EQ(record.month, c.month);
        EXPECT_EQ(record.year, c.year);
        EXPECT_EQ(record.hours, c.hours);
        EXPECT_EQ(record.minutes, c.minutes);
        EXPECT_EQ(record.seconds, c.seconds);
        EXPECT_EQ(record.weekday, c.weekday);
        EXPECT_EQ(record.dayOfYear, c.dayOfYear);
        EXPECT_EQ(record.week, c.week);
        EXPECT_EQ(record.leap, c.leap);
        EXPECT_EQ(record.daysInMonth, c.daysInMonth);
        EXPECT_EQ(record.firstWeekday, c.firstWeekday);
        EXPECT_EQ(ValueOfDate(record), c.value);
    }
}

// Every day of nine centuries, including the first years after 1700, 1800, 1900, 2100,
// 2200 and 2300, converts exactly both ways and gets the weekday and week of the
// independent calendar.
TEST(Dates, EveryDayFrom1600To2500IsExactBothWays) {
    // The limit is tested only when a new year starts, so a year with failures still runs to its
    // end before the loop stops.
    int mismatches = 0;
    for (int64_t y = 1600; y <= 2500 && mismatches < 5; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= daysInMonthOf(y, m); ++d) {
                double expected = expectedValue(y, m, d, 13, 14, 15);
                double value = ValueOfDate(dateOf(double(y), m, d, 13, 14, 15));
                // Starts from the expected value, not from the one just computed, so an error in
                // ValueOfDate cannot hide a matching one in DateOfValue.
                DateRecord back = DateOfValue(expected);
                int64_t days = daysFromCivil(y, m, d);
                bool ok = value == expected && back.year == double(y) && back.month == m && back.day == d &&
                          back.hours == 13 && back.minutes == 14 && back.seconds == 15 &&
                          back.weekday == weekdayOf(days) && back.week == isoWeekOf(days) &&
                          back.daysInMonth == daysInMonthOf(y, m) &&
                          back.firstWeekday == weekdayOf(daysFromCivil(y, m, 1));
                if (!ok) {
                    ++mismatches;
                    ADD_FAILURE() << d << "." << m << "." << y << ": value " << value << " expected " << expected
                                  << ", back " << back.day << "." << back.month << "." << back.year << " week "
                                  << back.week << " expected " << isoWeekOf(days);
                }
            }
}

// Years are numbered astronomically: year 0 exists and is a leap year, with -1 directly before it.
// February is tested on its last day, where a wrong leap rule would show up as a different month.
TEST(Dates, DistantYearsRoundTrip) {
    const int64_t years[] = {-100000, -4713, -1, 0, 1, 1901, 1912, 2101, 2112, 9999, 10000, 123456, 1000000};
    for (int64_t y : years)
        for (int m : {1, 2, 3, 12}) {
            SCOPED_TRACE(y);
            int d = m == 2 ? daysInMonthOf(y, 2) : 1;
            double expected = expectedValue(y, m, d, 1, 2, 3);
            EXPECT_EQ(ValueOfDate(dateOf(double(y), m, d, 1, 2, 3)), expected);
            DateRecord back = DateOfValue(expected);
            EXPECT_EQ(back.year, double(y));
            EXPECT_EQ(back.month, m);
            EXPECT_EQ(back.day, d);
            EXPECT_EQ(back.weekday, weekdayOf(daysFromCivil(y, m, d)));
        }
}

TEST(Dates, LeapYears) {
    struct Case {
        double year;
        int leap;
    };
    const Case cases[] = {{1900, 0}, {2000, 1}, {2100, 0}, {1988, 1}, {1995, 0}, {2400, 1}, {0, 1}, {-4, 1}, {-100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(IsLeapYear(c.year), c.leap);
        EXPECT_EQ(DaysInYear(c.year), 365 + c.leap);
        // 29 February exists only in a leap year; otherwise it rolls over to 1 March.
        DateRecord record = DateOfValue(ValueOfDate(dateOf(c.year, 2, 29)));
        EXPECT_EQ(record.month, c.leap ? 2 : 3);
        EXPECT_EQ(record.day, c.leap ? 29 : 1);
        EXPECT_EQ(record.leap, c.leap);
    }
}

// Surplus or missing units carry into the next larger field. Month 0 is December of the year
// before and month -11 of 1995 is January 1994; 31 February 1995 is three days past the 28th, so 3
// March; second -1 on 1 January is 23:59:59 on 31 December.
TEST(Dates, OutOfRangeFieldsRollOver) {
    struct Case {
        DateRecord given;
        int day, month;
        double year;
        int hours;
    };
    const Case cases[] = {
        {dateOf(1995, 2, 31), 3, 3, 1995, 0},
        {dateOf(1995, 13, 1), 1, 1, 1996, 0},
        {dateOf(1995, 0, 1), 1, 12, 1994, 0},
        {dateOf(1995, -11, 1), 1, 1, 1994, 0},
        {dateOf(1995, 1, 0), 31, 12, 1994, 0},
        {dateOf(1995, 1, 1, 25), 2, 1, 1995, 1},
        {dateOf(1995, 1, 1, 0, 0, -1), 31, 12, 1994, 23},
    };
    for (const Case& c : cases) {
        DateRecord record = DateOfValue(ValueOfDate(c.given));
        EXPECT_EQ(record.day, c.day);
        EXPECT_EQ(record.month, c.month);
        EXPECT_EQ(record.year, c.year);
        EXPECT_EQ(record.hours, c.hours);
    }
    EXPECT_EQ(ValueOfDate(dateOf(1995, 2, 31)), ValueOfDate(dateOf(1995, 3, 3)));
    // Extreme fields neither crash nor overflow.
    DateRecord extreme = dateOf(1995, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX);
    EXPECT_TRUE(std::isfinite(ValueOfDate(extreme)));
    // A NaN year is expected to give value 0, and a NaN value to give the epoch's year.
    EXPECT_EQ(ValueOfDate(dateOf(NAN, 1, 1)), 0);
    DateRecord fromNan = DateOfValue(NAN);
    EXPECT_EQ(fromNan.year, 1988);
    // Such a value has no meaningful date, so only the month's range is checked.
    DateRecord huge = DateOfValue(1e300);
    EXPECT_GE(huge.month, 1);
    EXPECT_LE(huge.month, 12);
}

// The days around New Year can belong to a week of the neighbouring year: 29 December 2008 is a
// Monday and already in week 1, while 3 January 2010 is a Sunday still in week 53.
TEST(Dates, WeekNumbersAroundNewYear) {
    struct Case {
        int day, month, year, week;
    };
    const Case cases[] = {
        {28, 12, 2008, 52}, {29, 12, 2008, 1},  {31, 12, 2009, 53}, {3, 1, 2010, 53}, {4, 1, 2010, 1},
        {1, 1, 2005, 53},   {1, 1, 2011, 52},   {1, 1, 2012, 52},   {2, 1, 2012, 1},  {31, 12, 2012, 1},
        {1, 1, 2016, 53},   {1, 1, 2017, 52},   {31, 12, 2024, 1},  {30, 12, 2024, 1}, {29, 12, 2024, 52},
        {1, 1, 2021, 53},   {31, 12, 2020, 53}, {1, 1, 1988, 53},   {28, 12, 2026, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        EXPECT_EQ(DateOfValue(ValueOfDate(dateOf(c.year, c.month, c.day))).week, c.week);
    }
}

// A step lands on the near edge of the neighbouring period, not the same position within it. From
// Wednesday 1 February 1995 the next week gives Monday the 6th, but the previous week gives Sunday
// 29 January. Month and year steps go to the first day of the target period in both directions,
// and the time becomes midnight.
TEST(Dates, Steps) {
    struct Case {
        DateRecord from;
        DateStep step;
        int day, month, year;
    };
    const Case cases[] = {
        {dateOf(1995, 1, 31, 10, 11, 12), DateStep::NextDay, 1, 2, 1995},
        {dateOf(1996, 2, 28), DateStep::NextDay, 29, 2, 1996},
        {dateOf(1995, 12, 31), DateStep::NextDay, 1, 1, 1996},
        {dateOf(1995, 3, 1), DateStep::PreviousDay, 28, 2, 1995},
        {dateOf(1996, 1, 1), DateStep::PreviousDay, 31, 12, 1995},
        {dateOf(1995, 2, 1), DateStep::NextWeek, 6, 2, 1995},
        {dateOf(1995, 2, 1), DateStep::PreviousWeek, 29, 1, 1995},
        {dateOf(2020, 12, 30), DateStep::NextWeek, 4, 1, 2021},
        {dateOf(1995, 12, 15), DateStep::NextMonth, 1, 1, 1996},
        {dateOf(1995, 1, 15), DateStep::PreviousMonth, 1, 12, 1994},
        {dateOf(1995, 7, 15), DateStep::NextYear, 1, 1, 1996},
        {dateOf(1995, 7, 15), DateStep::PreviousYear, 1, 1, 1994},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " from " << c.from.day << "." << c.from.month);
        // The round trip fills in the derived fields, weekday among them, that dateOf does not
        // set.
        DateRecord record = DateOfValue(ValueOfDate(c.from));
        StepDate(record, c.step);
        EXPECT_EQ(record.day, c.day);
        EXPECT_EQ(record.month, c.month);
        EXPECT_EQ(record.year, c.year);
        EXPECT_EQ(record.hours + record.minutes + record.seconds, 0);
        EXPECT_EQ(ValueOfDate(record), expectedValue(c.year, c.month, c.day));
    }
    // The date starts with weekday 2, so this shows that a step refreshes the derived fields along
    // with day, month and year.
    DateRecord monday = DateOfValue(expectedValue(1995, 2, 1));
    StepDate(monday, DateStep::NextWeek);
    EXPECT_EQ(monday.weekday, 0);
}

// Bad input never fails outright; a part that is missing or out of range gets a fallback, 0 for
// time and year and 1 for day and month. Hour 24 is accepted but 25 is not, and that number is
// then taken as the day. In "32.13.1995" the day and month fall back while the year is still read.
TEST(Dates, ParseDateText) {
    struct Case {
        const char* text;
        int hours, minutes, seconds, day, month;
        double year;
    };
    const Case cases[] = {
        {"12:30:15 24.12.1995", 12, 30, 15, 24, 12, 1995},
        {"24.12.1995", 0, 0, 0, 24, 12, 1995},
        {"12:30 1.2.1995", 12, 30, 0, 1, 1, 0},  // the missing seconds use up the text
        {"25:00:00 1.2.1995", 0, 0, 0, 25, 2, 1995},
        {"10:75:00 3.4.2001", 0, 0, 0, 1, 4, 2001},  // read on after the first colon: day 75
        {"10:15:99 3.4.2001", 0, 0, 0, 1, 4, 2001},  // read on after the second colon: day 99
        {"24:59:59 31.12.2000", 24, 59, 59, 31, 12, 2000},
        {"12:", 0, 0, 0, 12, 1, 0},
        {"", 0, 0, 0, 1, 1, 0},
        {"32.13.1995", 0, 0, 0, 1, 1, 1995},
        {"  7. 8. 1999", 0, 0, 0, 7, 8, 1999},
        {"1.1.-44", 0, 0, 0, 1, 1, -44},
        {"abc", 0, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateRecord record;
        // An arbitrary marker that shows whether the parser writes to a field it should not touch.
        record.week = 77;
        ParseDateText(c.text, record);
        EXPECT_EQ(record.hours, c.hours);
        EXPECT_EQ(record.minutes, c.minutes);
        EXPECT_EQ(record.seconds, c.seconds);
        EXPECT_EQ(record.day, c.day);
        EXPECT_EQ(record.month, c.month);
        EXPECT_EQ(record.year, c.year);
        EXPECT_EQ(record.week, 77);  // left alone
    }
    DateRecord record;
    ParseDateText(nullptr, record);
    EXPECT_EQ(record.day, 1);
}

class DateTextTest : public testing::Test {
protected:
    // The path is set through a free function and outlives the fixture object, so without this
    // later tests in the same process would still point at the temporary file. TearDown also runs
    // after a failed check.
    void TearDown() override { SetCataloguePath(""); }
    std::filesystem::path m_dir = std::filesystem::path(testing::TempDir()) / "dates_text_test";
};

TEST_F(DateTextTest, UsesTheCatalogueFormatAndTheGeneralFormForHugeYears) {
    std::filesystem::create_directories(m_dir);
    std::filesystem::path catalogue = m_dir / "error100.dat";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it. The message has five slots, hours to month; the year is added
    // after its final dot, so huge years can appear in general form such as 3e+12.
    std::ofstream(catalogue) << "1044=\"x\"\r\n1045=\"%2ld:%02ld:%02ld %ld.%ld.\"\r\n";
    SetCataloguePath(catalogue.string());
    struct Case {
        DateRecord record;
        const char* text;
    };
    const Case cases[] = {
        {dateOf(1995, 2, 1, 9, 5, 0), " 9:05:00 1.2.1995"},
        {dateOf(-44, 3, 15, 12, 0, 0), "12:00:00 15.3.-44"},
        {dateOf(3e12, 1, 1, 0, 0, 0), " 0:00:00 1.1.3e+12"},
        {dateOf(1.5e20, 1, 1, 0, 0, 0), " 0:00:00 1.1.1.5e+20"},
    };
    for (const Case& c : cases) EXPECT_EQ(DateText(c.record), c.text);

    // Opening the stream again truncates the file. The path is not set again, so the expected text
    // appears only if DateText picks up the changed contents.
    std::ofstream(catalogue) << "1045=\"%ld-%02ld-%02ld %ld/%ld/\"\r\n";
    EXPECT_EQ(DateText(dateOf(1995, 2, 1, 9, 5, 0)), "9-05-00 1/2/1995");
    // A catalogue without the message still gives a readable date.
    std::ofstream(catalogue) << "1=\"x\"\r\n";
    EXPECT_EQ(DateText(dateOf(1995, 2, 1, 9, 5, 0)), " 9:05:00 1.2.1995");
    // Room for five characters and the terminator, so the text must be cut after " 9:05" and still
    // end properly.
    char small[6];
    DateText(dateOf(1995, 2, 1, 9, 5, 0), small, sizeof small);
    EXPECT_STREQ(small, " 9:05");
}

TEST(Dates, NowIsLocalWallClockTime) {
    const char* saved = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer from getenv. Afterwards the
    // pointer serves only as a null test, which tells an unset TZ from an empty one.
    std::string savedTz = saved ? saved : "";
    struct Case {
        const char* tz;
        double offset;
    };
    // POSIX zone strings count hours west of UTC as positive, so "EET-2" is two hours ahead, +7200
    // seconds, and "EST5" five hours behind, -18000.
    for (const Case& c : {Case{"UTC0", 0}, Case{"EET-2", 7200}, Case{"EST5", -18000}}) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        // The clock is read on both sides of the call, so the check holds even if a second passes
        // in between.
        std::time_t before = std::time(nullptr);
        double now = NowValue();
        std::time_t after = std::time(nullptr);
        double epoch = double(kEpochDay - 0) * 86400 + 43680;  // 28.7.1988 12:08 as UTC seconds
        EXPECT_GE(now, double(before) + c.offset - epoch);
        EXPECT_LE(now, double(after) + c.offset - epoch);
    }
    // The EXPECT checks above do not leave the test when they fail, so the restore is still
    // reached. The closing tzset makes the C library take up the restored zone.
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Numbers, ParseNumberAndInteger) {
    struct Case {
        const char* text;
        double number;
        int32_t integer;
        // Includes leading white space and sign: six blanks plus "-17.5" make 11. An exponent mark
        // without digits is left unread, so "2e" has length 1, and text with no number has length
        // 0, with the end pointer at its start.
        size_t numberLength;  // characters ParseNumber reads
    };
    const Case cases[] = {
        {"42", 42, 42, 2},
        {" \t\r\n\v\f-17.5xyz", -17.5, -17, 11},
        {"+3.25e2", 325, 3, 7},
        {"1E-3", 0.001, 1, 4},
        {"2e", 2, 2, 1},
        {".5", 0.5, 0, 2},
        {"5.", 5, 5, 2},
        {"-", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"1,5", 1, 1, 1},
        {"99999999999", 99999999999.0, INT32_MAX, 11},
        {"-2147483648", -2147483648.0, INT32_MIN, 11},
        {"-99999999999", -99999999999.0, INT32_MIN, 12},
        {"1e999", HUGE_VAL, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(ParseNumber(c.text, &end), c.number);
        EXPECT_EQ(size_t(end - c.text), c.numberLength);
        // ParseInteger does not go through ParseNumber's result: it stops at the first character
        // that is not a digit, so "1E-3" and "1e999" both give 1. Values outside 32 bits are
        // clamped to the nearest limit.
        EXPECT_EQ(ParseInteger(c.text), c.integer);
    }
    EXPECT_EQ(ParseNumber(nullptr), 0);
    EXPECT_EQ(ParseInteger(nullptr), 0);
    EXPECT_EQ(IntegerText(-1234567890123LL), "-1234567890123");
}

// Exponents carry a sign when positive but no padding zeros, so 0.0001 is "1e-4" where printf
// would write "1e-04". NaN, infinity and magnitudes that are too large or too small become "0";
// 1.6e300 is still written and 1.7e300 is not.
TEST(Numbers, GeneralNumberForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-1995, "-1995"},
        {0.1, "0.1"},
        {0.001, "0.001"},
        {0.0001, "1e-4"},
        {123456789, "123456789"},
        {1234567890, "1234567890"},
        {12345678901.0, "1.2345678901e+10"},
        {3e12, "3e+12"},
        {-2.5e-7, "-2.5e-7"},
        {1.7e300, "0"},
        {1.7e-300, "0"},
        {1.6e300, "1.6e+300"},
        {NAN, "0"},
        {HUGE_VAL, "0"},
        {12.5, "12.5"},
        {999999999.5, "999999999.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GeneralNumberText(c.value), c.text);
    }
}

// The fraction is dropped towards zero and the low 16 bits are kept as a signed number: 70000 -
// 65536 = 4464, and 32768 wraps to -32768. Values beyond 64 bits behave as if clamped to the
// 64-bit limits first, whose low 16 bits read as -1 at the top and 0 at the bottom. NaN gives 0.
TEST(Numbers, TruncateToInt16) {
    struct Case {
        double value;
        int16_t result;
    };
    const Case cases[] = {
        {0, 0},          {12.9, 12},        {-12.9, -12},      {32767, 32767},  {32768, -32768},
        {70000, 4464},   {-32769, 32767},   {65541, 5},        {-1e30, 0},      {1e30, -1},
        {NAN, 0},        {HUGE_VAL, -1},    {-HUGE_VAL, 0},    {9.3e18, -1},    {-65536.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncateToInt16(c.value), c.result);
    }
}

}  // namespace
}  // namespace taskora
