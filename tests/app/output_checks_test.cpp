// Output that cannot be written is a failure: every command that prints, with its standard
// output on a full disk (/dev/full), must say so and exit 1, never report success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/work_dir_test.h"

namespace {

using taskora::test::RunTool;
using taskora::test::RunToolWithOutputTo;
using taskora::test::ToolRun;

class OutputChecks : public taskora::test::ToolTest {
protected:
    // Prepares a valid input for each command in the table below, so that none of them can fail
    // for a reason other than its output.
    void SetUp() override {
        ToolTest::SetUp();
        writeFile("small.job", "5=1\r\n37=10\r\n38=20\r\n39=1\r\n");
        writeFile("small.drl", "X0125Y-033\r\n");
        writeFile("a.txt", "sovellus {\r\n nimi = \"A\"\r\n}\r\n");
        writeFile("own.dat", "1=\"yksi\"\r\n");
        writeFile("b", taskora::testing::BundleRecordBytes("a.txt", "12345"));
        // An installation: the base environ beside it, its own environ, both scrambled.
        std::filesystem::create_directory(path("ed"));
        writeFile("plain", "sovellus {\r\n nimi = \"Testi\"\r\n running = \"YES\"\r\n}\r\n");
        // The key is given by name because scrambled files are read back under the name "environ",
        // not under that of the plain file.
        ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("plain"), path("environ")}).status, 0);
        ASSERT_EQ(RunTool({"scramble", "--name", "environ", path("plain"), path("ed/environ")}).status, 0);
        // Saves the store once with a working output, so that the later load and check find one. A
        // failure here ends the setup before it could be taken for an output failure.
        ASSERT_EQ(RunTool({"store", "save", path("ed")}).status, 0);
    }
};

TEST_F(OutputChecks, EveryCommandFailsWhenItsOutputCannotBeWritten) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
    };
    // The batch values are both good, so its status 1 cannot come from a bad line.
    const Case cases[] = {
        {{"--help"}, ""},
        {{"job", "--help"}, ""},
        {{"parse", "a.txt"}, ""},
        {{"parse", "--list", "a.txt"}, ""},
        {{"names", "a.txt"}, ""},
        {{"job", "info", "small.job"}, ""},
        {{"job", "csv", "small.job"}, ""},
        {{"drill", "info", "small.drl"}, ""},
        {{"date", "--value", "0"}, ""},
        {{"date", "--text", "1.1.1990"}, ""},
        {{"date", "--batch"}, "0\n100\n"},
        {{"message", "--catalogue", "own.dat", "1"}, ""},
        {{"bundle", "list", "b"}, ""},
        {{"bundle", "extract", "b", "restored"}, ""},
        {{"store", "save", path("ed")}, ""},
        {{"store", "load", path("ed")}, ""},
        {{"store", "check", path("ed")}, ""},
    };
    for (const Case& c : cases) {
        // A lone --help has no second argument to show.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        ToolRun r = RunToolWithOutputTo(c.args, "/dev/full", c.input);
        EXPECT_EQ(r.status, 1) << r.err;
        // Unreadable input also ends with status 1, so the message is what proves that the failed
        // write was noticed.
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
}

}  // namespace
