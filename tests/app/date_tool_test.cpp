/*
 * Runs the tool's date command as a separate program and compares the record it prints, its exit
 * status and its error text. A value counts seconds from 28.7.1988 12:08:00, and a text is turned
 * into the same record with its value at the end. SetUp fixes the time zone before a run starts,
 * because the expected records hold for UTC alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using taskora::test::RunTool;
using taskora::test::ToolRun;

class DateTool : public taskora::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Values are local wall-clock time; the tool inherits the zone.
        setenv("TZ", "UTC0", 1);
    }
};

TEST_F(DateTool, PrintsTheRecordOfValuesAndTexts) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // The second value is 209 days of 86400 seconds plus 43680 seconds before the zero point,
    // which is midnight on 1.1.1988. Weekdays count from Monday as 0 and days of the year from 0,
    // while week 53 there still belongs to 1987. A day past the end of its month rolls on:
    // February 1995 has 28 days, so 31.2. becomes 3.3.
    const Case cases[] = {
        {{"date", "--value", "0"},
         "28.7.1988 12:08:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=0\n"},
        {{"date", "--value", "-18101280"},
         "1.1.1988 0:00:00 weekday=4 dayofyear=0 week=53 leap=1 daysinmonth=31 firstweekday=4 value=-18101280\n"},
        {{"date", "--text", "12:30:15 24.12.1995"},
         "24.12.1995 12:30:15 weekday=6 dayofyear=357 week=51 leap=0 daysinmonth=31 firstweekday=4 value=233713335\n"},
        {{"date", "--text", "31.2.1995"},
         "3.3.1995 0:00:00 weekday=4 dayofyear=61 week=9 leap=0 daysinmonth=31 firstweekday=2 value=208093920\n"},
        {{"date", "--text", "1.1.1905"},
         "1.1.1905 0:00:00 weekday=6 dayofyear=0 week=52 leap=0 daysinmonth=31 firstweekday=6 value=-2637317280\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(DateTool, BatchReadsOneValueALineAndReportsBadLines) {
    ToolRun r = RunTool({"date", "--batch"}, "0\n\n86400\nnonsense\n-43680\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "28.7.1988 12:08:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=0\n"
              "29.7.1988 12:08:00 weekday=4 dayofyear=210 week=30 leap=1 daysinmonth=31 firstweekday=4 value=86400\n"
              "28.7.1988 0:00:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=-43680\n");
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_EQ(RunTool({"date", "--batch"}, "1\n2\n").status, 0);
}

TEST_F(DateTool, WrongUsageAndBadValues) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Status 2 means the command line has the wrong form, status 1 that the form is right but the
    // value is not a finite number from end to end.
    const Case cases[] = {
        {{"date"}, 2},
        {{"date", "--value"}, 2},
        {{"date", "--when", "1"}, 2},
        {{"date", "--value", "12abc"}, 1},
        {{"date", "--value", "inf"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(RunTool(c.args).status, c.status);
    }
}

}  // namespace
