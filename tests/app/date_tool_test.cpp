#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ToolResult {
    int status = -1;
    std::string out;
};

std::string toolPath() {
    const char* dir = std::getenv("TASKORA_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/taskora-tool";
}

// Runs taskora-tool with arguments (already quoted for the shell), feeding input.
ToolResult runTool(const std::string& arguments, const std::string& input = "") {
    std::filesystem::path in =
        std::filesystem::path(testing::TempDir()) / ("date_tool_input_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(in) << input;
    std::string command = "TZ=UTC0 '" + toolPath() + "' " + arguments + " <'" + in.string() + "' 2>/dev/null";
    ToolResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(in);
    return result;
}

class DateTool : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(toolPath())) FAIL() << "taskora-tool not built: " << toolPath();
    }
};

TEST_F(DateTool, PrintsTheRecordOfValuesAndTexts) {
    struct Case {
        const char* arguments;
        const char* out;
    };
    const Case cases[] = {
        {"date --value 0",
         "28.7.1988 12:08:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=0\n"},
        {"date --value -18101280",
         "1.1.1988 0:00:00 weekday=4 dayofyear=0 week=53 leap=1 daysinmonth=31 firstweekday=4 value=-18101280\n"},
        {"date --text '12:30:15 24.12.1995'",
         "24.12.1995 12:30:15 weekday=6 dayofyear=357 week=51 leap=0 daysinmonth=31 firstweekday=4 value=233713335\n"},
        {"date --text 31.2.1995",
         "3.3.1995 0:00:00 weekday=4 dayofyear=61 week=9 leap=0 daysinmonth=31 firstweekday=2 value=208093920\n"},
        {"date --text 1.1.1905",
         "1.1.1905 0:00:00 weekday=6 dayofyear=0 week=52 leap=0 daysinmonth=31 firstweekday=6 value=-2637317280\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolResult r = runTool(c.arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(DateTool, BatchReadsOneValueALineAndReportsBadLines) {
    ToolResult r = runTool("date --batch", "0\n\n86400\nnonsense\n-43680\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "28.7.1988 12:08:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=0\n"
              "29.7.1988 12:08:00 weekday=4 dayofyear=210 week=30 leap=1 daysinmonth=31 firstweekday=4 value=86400\n"
              "28.7.1988 0:00:00 weekday=3 dayofyear=209 week=30 leap=1 daysinmonth=31 firstweekday=4 value=-43680\n");
    EXPECT_EQ(runTool("date --batch", "1\n2\n").status, 0);
}

TEST_F(DateTool, WrongUsageAndBadValues) {
    EXPECT_EQ(runTool("date").status, 2);
    EXPECT_EQ(runTool("date --value").status, 2);
    EXPECT_EQ(runTool("date --when 1").status, 2);
    EXPECT_EQ(runTool("date --value 12abc").status, 1);
    EXPECT_EQ(runTool("date --value inf").status, 1);
}

}  // namespace
