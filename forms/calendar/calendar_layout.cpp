/*
 * Turns a reference date and a view mode into a flat list of rectangles with texts, without
 * touching a window. Commands change the CalendarState through ApplyCalendarCommand; CalendarCells
 * then starts at FirstMonthShown and places twelve MonthCells grids, stepping the month after each
 * one. Nothing is kept between calls, so the same state gives the same cells. The grid sums count
 * weekdays from Monday as 0, in step with the column headings.
 */
#include "forms/calendar/calendar_layout.h"

#include "core/latin1.h"
#include "core/message_catalogue.h"

namespace taskora {

namespace {

constexpr int kCell = 25;
constexpr int kWeekRows = 6;
constexpr double kSecondsPerDay = 86400;

DateStep stepFor(int mode, bool forward) {
    switch (mode) {
    case kDayMode: return forward ? DateStep::NextDay : DateStep::PreviousDay;
    case kWeekMode: return forward ? DateStep::NextWeek : DateStep::PreviousWeek;
    case kYearMode: return forward ? DateStep::NextYear : DateStep::PreviousYear;
    default: return forward ? DateStep::NextMonth : DateStep::PreviousMonth;
    }
}

// Midnight of the month's first day.
TimeValue firstDayValue(const DateRecord& month) {
    DateRecord first;
    first.day = 1;
    first.month = month.month;
    first.year = month.year;
    return ValueOfDate(first);
}

Rect cellAt(Point origin, int column, int row, int width = 1) {
    const int x = origin.x + kCell * column, y = origin.y + kCell * row;
    return {x, y, x + kCell * width, y + kCell};
}

// The first day number of week row r (below 1 for the days of the month before).
int rowStart(const DateRecord& first, int r) { return r * 7 - first.firstWeekday + 1; }

// A row has days while its Monday is not past the month's end: 28 days starting on a Monday fill
// four rows (row 4 would start at 29), and 31 days starting on a Sunday need six (row 5 starts at
// 30).
bool rowHasDays(const DateRecord& first, int r) { return rowStart(first, r) <= first.daysInMonth; }

int weekOfRow(const DateRecord& first, int r) {
    // rowStart counts the 1st as day 1, hence the - 1. For a month starting on a Wednesday
    // (weekday 2) row 0 starts at -1, so its Monday lies two days before the 1st.
    const TimeValue monday = firstDayValue(first) + (rowStart(first, r) - 1) * kSecondsPerDay;
    return DateOfValue(monday).week;
}

}  // namespace

std::string MonthName(int month) {
    static const char* const names[] = {"Tammikuu", "Helmikuu", "Maaliskuu", "Huhtikuu", "Toukokuu", "Kesäkuu",
                                        "Heinäkuu", "Elokuu", "Syyskuu", "Lokakuu", "Marraskuu", "Joulukuu"};
    return month >= 1 && month <= 12 ? L1(names[month - 1]) : std::string();
}

bool ApplyCalendarCommand(CalendarState& state, int command, TimeValue now) {
    switch (command) {
    case kCmdDay:
    case kCmdWeek:
    case kCmdMonth:
    case kCmdYear: {
        // Needs both enums to run in the same order without gaps: kCmdMonth gives 103 - 101 + 1 =
        // 3, which is kMonthMode.
        const int mode = command - kCmdDay + kDayMode;
        if (mode == state.mode) return false;
        state.mode = mode;
        return true;
    }
    case kCmdToday: state.reference = now; return true;
    case kCmdPrevious:
    case kCmdNext: {
        DateRecord r = DateOfValue(state.reference);
        StepDate(r, stepFor(state.mode, command == kCmdNext));
        state.reference = ValueOfDate(r);
        return true;
    }
    // "Päivämäärä", "Aseta", "Poista", "Merkki", "Työviikko": no action of their own.
    case 113: case 120: case 121: case 130: case 131: return true;
    default: return false;
    }
}

DateRecord FirstMonthShown(const CalendarState& state) {
    DateRecord r = DateOfValue(state.reference);
    const bool year = state.mode == kYearMode;
    StepDate(r, year ? DateStep::PreviousYear : DateStep::PreviousMonth);
    StepDate(r, year ? DateStep::NextYear : DateStep::NextMonth);
    return r;
}

std::vector<int> WeekNumbersOf(const DateRecord& month) {
    const DateRecord first = DateOfValue(firstDayValue(month));
    std::vector<int> weeks;
    for (int r = 0; r < kWeekRows && rowHasDays(first, r); ++r) weeks.push_back(weekOfRow(first, r));
    return weeks;
}

std::vector<CalendarCell> MonthCells(const DateRecord& month, Point origin) {
    static const char* const weekdays[] = {"Ma", "Ti", "Ke", "To", "Pe", "La", "Su"};
    // The trip through a time value supplies firstWeekday and daysInMonth; of the caller's record
    // just the month and year are read.
    const DateRecord first = DateOfValue(firstDayValue(month));
    std::vector<CalendarCell> cells;
    cells.push_back({cellAt(origin, 0, 0, 8), FormatText("%s %.0f", {MonthName(first.month), first.year})});
    cells.push_back({cellAt(origin, 0, 1), "Vko"});
    for (int d = 0; d < 7; ++d) cells.push_back({cellAt(origin, d + 1, 1), weekdays[d]});
    const std::vector<int> weeks = WeekNumbersOf(first);
    // Title and headings take rows 0 and 1 and the week numbers column 0, so days shift by two
    // rows and one column. Six week rows make a grid 200 pixels high, inside the 220-pixel pitch
    // of CalendarCells.
    for (int r = 0; r < static_cast<int>(weeks.size()); ++r) {
        cells.push_back({cellAt(origin, 0, r + 2), std::to_string(weeks[static_cast<size_t>(r)])});
        for (int d = 0; d < 7; ++d) {
            const int day = rowStart(first, r) + d;
            if (day >= 1 && day <= first.daysInMonth) cells.push_back({cellAt(origin, d + 1, r + 2), std::to_string(day)});
        }
    }
    return cells;
}

std::vector<CalendarCell> CalendarCells(const CalendarState& state) {
    DateRecord month = FirstMonthShown(state);
    std::vector<CalendarCell> all;
    for (int n = 0; n < 12; ++n) {
        const std::vector<CalendarCell> cells = MonthCells(month, {10 + 220 * (n % 4), 10 + 220 * (n / 4)});
        all.insert(all.end(), cells.begin(), cells.end());
        StepDate(month, DateStep::NextMonth);
    }
    return all;
}

}  // namespace taskora
