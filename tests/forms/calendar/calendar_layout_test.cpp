// The calendar's logic: week numbers checked against the ISO calendar for every week row
// from 1913 to 2100, the month grid's cells, and the menu's commands on the reference date.
#include "forms/calendar/calendar_layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/latin1.h"

namespace taskora {
namespace {

namespace chr = std::chrono;

// The ISO 8601 week of a day, by the standard library's calendar: the week of its Thursday,
// counted from the first Thursday of that Thursday's year.
int isoWeek(chr::sys_days day) {
    // iso_encoding counts Monday as 1 and Sunday as 7, so this gives 0 for Monday to 6 for Sunday.
    const int fromMonday = static_cast<int>(chr::weekday(day).iso_encoding()) - 1;
    // Monday moves three days forward and Sunday three days back, so all seven days of a week meet
    // on the same Thursday.
    const chr::sys_days thursday = day + chr::days(3 - fromMonday);
    const chr::year y = chr::year_month_day(thursday).year();
    const chr::sys_days firstOfYear = chr::sys_days(y / chr::January / 1);
    // For 1 January 2021, a Friday, the Thursday is 31 December 2020. That is 365 days after 1
    // January 2020, and 365 / 7 + 1 = 53.
    return static_cast<int>((thursday - firstOfYear).count() / 7) + 1;
}

DateRecord monthOf(int year, int month) {
    DateRecord r;
    r.day = 1;
    r.month = month;
    r.year = year;
    // The trip through the value and back returns the record in the form DateOfValue gives it, not
    // one with just three fields filled in.
    return DateOfValue(ValueOfDate(r));
}

TEST(CalendarWeeks, EveryWeekRowFrom1913To2100IsTheIsoWeekOfItsMonday) {
    int rows = 0;
    for (int year = 1913; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const chr::sys_days first = chr::sys_days(chr::year(year) / month / 1);
            const int fromMonday = static_cast<int>(chr::weekday(first).iso_encoding()) - 1;
            const int days = static_cast<int>(static_cast<unsigned>(
                chr::year_month_day_last(chr::year(year) / month / chr::last).day()));
            std::vector<int> want;
            // start is the day of the month of each row's Monday and may be zero or negative. When
            // the 1st is a Friday, fromMonday is 4 and start is -3, which is the Monday four days
            // before the 1st.
            for (int start = 1 - fromMonday; start <= days; start += 7)
                want.push_back(isoWeek(first + chr::days(start - 1)));
            ASSERT_EQ(WeekNumbersOf(monthOf(year, month)), want) << month << "/" << year;
            rows += static_cast<int>(want.size());
        }
    }
    // Four rows is the least a month can have, a 28-day February that starts on a Monday. The
    // bound shows that the loops really ran over 188 years.
    EXPECT_GT(rows, 188 * 12 * 4);
}

TEST(CalendarWeeks, TheTurnsOfTheYear) {
    struct Case {
        int year, month;
        // One number per week row, starting with the row that holds day 1. That is why a January
        // may begin with 52 or 53 and a December may end with 1.
        std::vector<int> weeks;
        const char* why;
    } cases[] = {
        {2021, 1, {53, 1, 2, 3, 4}, "1 January 2021 belongs to week 53 of 2020"},
        {2016, 1, {53, 1, 2, 3, 4}, "so does 1 January 2016"},
        {2022, 1, {52, 1, 2, 3, 4, 5}, "a Saturday 1 January belongs to the last week of the year before"},
        {2024, 12, {48, 49, 50, 51, 52, 1}, "30 and 31 December 2024 are in week 1 of 2025"},
        {2025, 12, {49, 50, 51, 52, 1}, "29 to 31 December 2025 are in week 1 of 2026"},
        {2020, 12, {49, 50, 51, 52, 53}, "2020 has a week 53 in December"},
        {2018, 1, {1, 2, 3, 4, 5}, "a year that starts on a Monday"},
    };
    for (const Case& c : cases) EXPECT_EQ(WeekNumbersOf(monthOf(c.year, c.month)), c.weeks) << c.why;
}

// The first match in drawing order wins. Day and week numbers can share a text, so a caller must
// pick one that is unique in its month: "36" can only be a week, and "1" is no week number in
// September or June 2025.
const CalendarCell* cellWithText(const std::vector<CalendarCell>& cells, const std::string& text) {
    for (const CalendarCell& c : cells)
        if (c.text == text) return &c;
    return nullptr;
}

TEST(CalendarGrid, AMonthIsATitleHeadingsAndWeekRowsOf25PixelCells) {
    // September 2025 starts on a Monday: day 1 is in the first weekday column of the first row.
    const std::vector<CalendarCell> cells = MonthCells(monthOf(2025, 9), {10, 230});
    // The title and eight headings must be there before the cells are indexed below.
    ASSERT_GE(cells.size(), 9u);
    EXPECT_EQ(cells[0].text, "Syyskuu 2025");
    // The title spans all eight columns: 8 x 25 = 200 pixels.
    EXPECT_EQ(cells[0].rect, (Rect{10, 230, 210, 255}));
    const char* headings[] = {"Vko", "Ma", "Ti", "Ke", "To", "Pe", "La", "Su"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cells[static_cast<size_t>(i + 1)].text, headings[i]);
        EXPECT_EQ(cells[static_cast<size_t>(i + 1)].rect, (Rect{10 + 25 * i, 255, 35 + 25 * i, 280}));
    }
    // Column 0 holds the week number, so Monday is column 1 at 10 + 25 = 35. The first week row
    // lies under the title and the headings, at 230 + 2 x 25 = 280.
    EXPECT_EQ(cellWithText(cells, "1")->rect, (Rect{35, 280, 60, 305}));
    EXPECT_EQ(cellWithText(cells, "36")->rect, (Rect{10, 280, 35, 305}));  // the week number
    // Tuesday is column 2, 10 + 50 = 60, and the fifth row starts at 280 + 4 x 25 = 380.
    EXPECT_EQ(cellWithText(cells, "30")->rect, (Rect{60, 380, 85, 405}));  // Tuesday of the fifth row
    // 30 days in five rows: no sixth row, nothing after the 30th.
    EXPECT_EQ(cellWithText(cells, "31"), nullptr);
    for (const CalendarCell& c : cells) EXPECT_LT(c.rect.top, 405) << c.text;

    // A month that starts on a Sunday: the days before stay undrawn.
    const std::vector<CalendarCell> june = MonthCells(monthOf(2025, 6), {0, 0});
    // Sunday is column 7, at 7 x 25 = 175.
    EXPECT_EQ(cellWithText(june, "1")->rect, (Rect{175, 50, 200, 75}));
    EXPECT_EQ(june.size(), 1u + 8u + 6u + 30u);  // title, headings, six week numbers, the days
    EXPECT_EQ(MonthCells(monthOf(2025, 7), {0, 0})[0].text, L1("Heinäkuu 2025"));
}

TEST(CalendarGrid, TwelveMonthsInThreeRowsOfFour) {
    CalendarState s;
    s.reference = ValueOfDate(monthOf(2025, 11));
    std::vector<std::string> titles;
    std::vector<Point> corners;
    // Only a title is 200 pixels wide, the other cells are 25, so the width picks out one cell for
    // each month.
    for (const CalendarCell& c : CalendarCells(s))
        if (c.rect.width() == 200) {
            titles.push_back(c.text);
            corners.push_back({c.rect.left, c.rect.top});
        }
    ASSERT_EQ(titles.size(), 12u);
    EXPECT_EQ(titles[0], "Marraskuu 2025");
    EXPECT_EQ(titles[2], "Tammikuu 2026");
    EXPECT_EQ(titles[11], "Lokakuu 2026");
    // Months stand 220 pixels apart, 200 for the grid and 20 between. Month 5 is in column 1 of
    // row 1, at (230, 230).
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(corners[static_cast<size_t>(n)], (Point{10 + 220 * (n % 4), 10 + 220 * (n / 4)})) << n;
}

// The reference date after the commands, as "d.m.yyyy h:mm:ss".
std::string after(CalendarState s, std::vector<int> commands) {
    // The state is passed by value, so every case starts from the same reference date. The last
    // argument is the "now" that the today command uses.
    for (int c : commands) ApplyCalendarCommand(s, c, 0);
    const DateRecord r = DateOfValue(s.reference);
    return std::to_string(r.day) + "." + std::to_string(r.month) + "." + std::to_string(static_cast<int>(r.year)) + " " +
           std::to_string(r.hours) + ":" + std::to_string(r.minutes) + ":" + std::to_string(r.seconds);
}

TEST(CalendarCommands, StepsLandOnMidnightByTheMode) {
    DateRecord wed;  // Wednesday 15 October 2025, 14:30:10
    wed.day = 15;
    wed.month = 10;
    wed.year = 2025;
    wed.hours = 14;
    wed.minutes = 30;
    wed.seconds = 10;
    // A new state is in the month mode, so the cases that give no mode command step by months.
    CalendarState s;
    s.reference = ValueOfDate(wed);
    struct Case {
        std::vector<int> commands;
        const char* want;
    } cases[] = {
        {{kCmdDay, kCmdNext}, "16.10.2025 0:0:0"},
        {{kCmdDay, kCmdPrevious}, "14.10.2025 0:0:0"},
        {{kCmdWeek, kCmdNext}, "20.10.2025 0:0:0"},      // the Monday of the next week
        {{kCmdWeek, kCmdPrevious}, "12.10.2025 0:0:0"},  // the Sunday of the week before
        {{kCmdNext}, "1.11.2025 0:0:0"},
        {{kCmdPrevious}, "1.9.2025 0:0:0"},
        {{kCmdYear, kCmdNext}, "1.1.2026 0:0:0"},
        {{kCmdYear, kCmdPrevious}, "1.1.2024 0:0:0"},
        {{kCmdYear, kCmdPrevious, kCmdNext}, "1.1.2025 0:0:0"},
        {{113, 120, 121, 130, 131}, "15.10.2025 14:30:10"},  // commands without an action
        {{kCmdToday}, "28.7.1988 12:8:0"},                  // "now" is 0 here
    };
    for (const Case& c : cases) EXPECT_EQ(after(s, c.commands), c.want);
}

TEST(CalendarCommands, AModeCommandRepaintsOnlyWhenTheModeChanges) {
    CalendarState s;
    // The return value says whether the window must be repainted. The state already is in the
    // month mode, so nothing changes.
    EXPECT_FALSE(ApplyCalendarCommand(s, kCmdMonth, 0));
    EXPECT_TRUE(ApplyCalendarCommand(s, kCmdYear, 0));
    EXPECT_EQ(s.mode, kYearMode);
    EXPECT_FALSE(ApplyCalendarCommand(s, kCmdYear, 0));
    EXPECT_TRUE(ApplyCalendarCommand(s, kCmdNext, 0));
    EXPECT_TRUE(ApplyCalendarCommand(s, kCmdToday, 0));
    // Command 121 leaves the date alone but still asks for a repaint, while 999, an unknown
    // command, does not.
    EXPECT_TRUE(ApplyCalendarCommand(s, 121, 0));
    EXPECT_FALSE(ApplyCalendarCommand(s, 999, 0));
}

TEST(CalendarCommands, TheYearModeStartsInJanuaryAndTwelveStepsMoveAYear) {
    CalendarState s;
    // Values count seconds, so this is 6 August 2025 at 1:00. The first month shown must be August
    // all the same.
    s.reference = ValueOfDate(monthOf(2025, 8)) + 5 * 86400.0 + 3600;
    EXPECT_EQ(FirstMonthShown(s).month, 8);
    ApplyCalendarCommand(s, kCmdYear, 0);
    EXPECT_EQ(FirstMonthShown(s).month, 1);
    EXPECT_EQ(FirstMonthShown(s).year, 2025);
    EXPECT_EQ(FirstMonthShown(s).day, 1);
    ApplyCalendarCommand(s, kCmdNext, 0);
    EXPECT_EQ(FirstMonthShown(s).year, 2026);
    EXPECT_EQ(FirstMonthShown(s).month, 1);

    // In the month mode, "Seuraava" twelve times shows the same months a year later.
    CalendarState m;
    m.reference = ValueOfDate(monthOf(2025, 8)) + 20 * 86400.0;
    auto titles = [](const CalendarState& st) {
        std::vector<std::string> t;
        for (const CalendarCell& c : CalendarCells(st))
            if (c.rect.width() == 200) t.push_back(c.text);
        return t;
    };
    std::vector<std::string> yearLater = titles(m);
    for (std::string& t : yearLater) {
        // A title ends in a four-digit year, which is cut off and raised by one to make the
        // expected text.
        const int year = std::stoi(t.substr(t.size() - 4));
        t = t.substr(0, t.size() - 4) + std::to_string(year + 1);
    }
    // The first step goes from 21 August to 1 September and the twelfth reaches 1 August 2026, so
    // a start in the middle of a month costs no extra step.
    for (int i = 0; i < 12; ++i) ApplyCalendarCommand(m, kCmdNext, 0);
    EXPECT_EQ(titles(m), yearLater);
    EXPECT_EQ(yearLater[0], "Elokuu 2026");
}

}  // namespace
}  // namespace taskora
