// The calendar's logic without a window: the view mode and reference date that the
// "DATEMENU" commands change, the twelve months a paint shows, and each month's grid of
// 25-pixel cells with its week numbers.
#pragma once

#include <string>
#include <vector>

#include "core/dates.h"
#include "platform/geometry.h"

namespace taskora {

enum CalendarMode { kDayMode = 1, kWeekMode = 2, kMonthMode = 3, kYearMode = 4 };

// The menu's commands.
enum CalendarCommand {
    kCmdDay = 101, kCmdWeek = 102, kCmdMonth = 103, kCmdYear = 104,
    kCmdToday = 110, kCmdPrevious = 111, kCmdNext = 112,
};

struct CalendarState {
    TimeValue reference = 0;
    int mode = kMonthMode;
};

// Applies a menu command; now is the present time for "Tänään". True when the view must be
// painted again: a mode command only when the mode changed, the date commands always, the
// commands without an action never.
bool ApplyCalendarCommand(CalendarState& state, int command, TimeValue now);

// The first day of the first month shown: January of the reference date's year in the year
// mode, else the first of the reference date's month.
DateRecord FirstMonthShown(const CalendarState& state);

struct CalendarCell {
    Rect rect;         // a black rectangle, the text centred in it
    std::string text;  // Latin-1
};

// The month's cells with its grid's top-left corner at origin: the title (month name, a
// blank and the year) 8 cells wide, "Vko" and the weekday headings, then the week rows:
// each row's ISO week number (from the row's Monday) and its days. Day cells outside the
// month, and week numbers of rows without days, are not there.
std::vector<CalendarCell> MonthCells(const DateRecord& firstDay, Point origin);

// The twelve months from the first shown, three rows of four, each month's corner at
// (10 + 220 x (n mod 4), 10 + 220 x (n div 4)).
std::vector<CalendarCell> CalendarCells(const CalendarState& state);

// The week numbers of the month's week rows that have days, top to bottom.
std::vector<int> WeekNumbersOf(const DateRecord& firstDay);

// "Tammikuu" ... "Joulukuu" (Latin-1) for months 1-12; empty otherwise.
std::string MonthName(int month);

}  // namespace taskora
