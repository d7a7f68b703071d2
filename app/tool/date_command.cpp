// taskora-tool date: shows the broken-down date of a TimeValue or of a date text, as the
// engine computes it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/tool/tool_command.h"
#include "core/dates.h"
#include "core/numbers.h"

namespace taskora::tool {
namespace {

// Breaks the value down and prints it as one line, with the value itself at the end. By the usage
// text 0 is 28.7.1988 12:08:00, so 86400 is the same time one day later.
void printDate(TimeValue value) {
    DateRecord r = DateOfValue(value);
    // The year is a floating-point number and may lie far outside the integer range. The bound
    // keeps the cast defined; a larger year goes out in the general number form.
    std::string year = std::fabs(r.year) <= 2147483647.0 ? IntegerText((long long)r.year) : GeneralNumberText(r.year);
    std::printf("%d.%d.%s %d:%02d:%02d weekday=%d dayofyear=%d week=%d leap=%d daysinmonth=%d firstweekday=%d value=%s\n",
                r.day, r.month, year.c_str(), r.hours, r.minutes, r.seconds, r.weekday, r.dayOfYear, r.week, r.leap,
                r.daysInMonth, r.firstWeekday, GeneralNumberText(value).c_str());
}

// A value given on the command line must be a number as a whole; the engine's own reader
// would quietly take "12abc" as 12.
bool parseValue(const std::string& text, TimeValue& value) {
    // Blanks, tabs and a carriage return at the ends are dropped, so batch input with Windows line
    // ends works. A text of nothing else is refused.
    size_t start = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    if (start == std::string::npos) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + end + 1;
    // from_chars does not accept a leading plus sign, so it is stepped over: "+12" is read as 12.
    if (*first == '+') ++first;
    auto result = std::from_chars(first, last, value);
    // Reading must stop exactly at the end: "12abc" stops at the "a" and is refused. from_chars
    // also accepts "inf" and "nan", which the last test turns away.
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

int runBatch() {
    std::string line;
    int status = kDone;
    long lineNumber = 0;
    while (std::getline(std::cin, line)) {
        // Blank lines are counted before they are skipped, so the number in a message matches the
        // line in the input. A bad line is reported and the rest are still converted, with kFailed
        // at the end.
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        TimeValue value;
        if (!parseValue(line, value)) {
            fail("line " + std::to_string(lineNumber) + ": not a number: \"" + line + "\"");
            status = kFailed;
            continue;
        }
        printDate(value);
    }
    std::fflush(stdout);
    return status;
}

int run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--batch") return runBatch();
    if (args.size() != 2) return wrongUsage("date");
    if (args[0] == "--value") {
        TimeValue value;
        if (!parseValue(args[1], value)) return fail("not a number: \"" + args[1] + "\"");
        printDate(value);
        return kDone;
    }
    if (args[0] == "--text") {
        DateRecord record;
        ParseDateText(args[1].c_str(), record);
        // The parsed record is turned into a value and printDate breaks that down anew, so the
        // weekday, week and other fields shown are derived from the value and not taken from the
        // parser's record.
        printDate(ValueOfDate(record));
        return kDone;
    }
    return wrongUsage("date");
}

ToolCommandRegistrar reg{{"date",
                          "date --value V       the date of TimeValue V (seconds since 28.7.1988 12:08:00)\n"
                          "date --text TEXT     the date of a text \"[h:mm[:ss] ]d.m.y\"\n"
                          "date --batch         one value a line from standard input",
                          &run}};

}  // namespace
}  // namespace taskora::tool
