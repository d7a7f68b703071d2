// Paths on the command line are native paths, used as they stand: no search by letter
// case, no backslashes or drive letters, and no name beyond Latin-1 mistaken for another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using taskora::test::RunTool;
using taskora::test::ToolRun;

class CommandLinePaths : public taskora::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        writeFile("small.job", "5=1\r\n37=10\r\n38=20\r\n39=1\r\n");
        writeFile("small.drl", "X0125Y-033\r\n");
        writeFile("plain.txt", "x = 1\r\n");
    }
};

TEST_F(CommandLinePaths, AreUsedAsTheyStand) {
    // "c:" followed by this directory without its leading slash: mapped as a drive letter it
    // would name the directory itself.
    const std::string driveForm = "c:" + m_dir.substr(1) + "/x.job";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string untouched;  // an existing file that must keep "precious"
        std::string made;       // a file that must exist afterwards (empty: none)
    };
    const Case cases[] = {
        {{"job", "dxf", "small.job", "测试.dxf"}, 0, "日本.dxf", "测试.dxf"},
        {{"job", "write", "small.job", "OUT.JOB"}, 0, "out.job", "OUT.JOB"},
        {{"job", "write", "small.job", "sub\\x.job"}, 0, "sub/x.job", "sub\\x.job"},
        {{"job", "write", "small.job", driveForm}, 1, "x.job", ""},
        {{"drill", "scale", "small.drl", "--by", "multiply254", "OUT.DRL"}, 0, "out.drl", "OUT.DRL"},
        {{"scramble", "plain.txt", "OUT.TXT"}, 0, "out.txt", "OUT.TXT"},
        {{"descramble", "--name", "x", "plain.txt", "Ä.txt"}, 0, "ä.txt", "Ä.txt"},
        // Reading: a name that is not on disk exactly is not found.
        {{"job", "info", "測試.job"}, 1, "日本.job", ""},
        {{"job", "info", "SMALL.JOB"}, 1, "", ""},
        {{"drill", "info", "SMALL.DRL"}, 1, "", ""},
        {{"parse", "PLAIN.TXT"}, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        std::filesystem::create_directories(path("sub"));
        if (!c.untouched.empty()) writeFile(c.untouched, "precious");
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.untouched.empty()) {
            EXPECT_EQ(readFile(c.untouched), "precious");
        }
        if (!c.made.empty()) {
            EXPECT_TRUE(exists(c.made));
        }
        if (!c.untouched.empty()) std::filesystem::remove(path(c.untouched));
        if (!c.made.empty()) std::filesystem::remove(path(c.made));
    }
}

}  // namespace
