// Every command of taskora-tool given a file it cannot use: a name too long for the file
// system, a loop of symbolic links, a path through a file, a directory, a FIFO. Each must
// end with a message and exit code 1: never an abort, never a hang, never success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using taskora::test::RunTool;
using taskora::test::ToolRun;

class HostileFiles : public taskora::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        writeFile("plain.txt", "x = 1\r\n");
        fs::create_symlink("loop-b", path("loop-a"));
        fs::create_symlink("loop-a", path("loop-b"));
        fs::create_directory(path("folder"));
        fs::create_directory(path("inst"));
        ::mkfifo(path("fifo").c_str(), 0600);
        // A station whose own file is a FIFO.
        fs::create_directory(path("station-fifo"));
        ::mkfifo(path("station-fifo/station.txt").c_str(), 0600);
        // A station directory whose records directory is a file.
        fs::create_directory(path("station-file"));
        writeFile("station-file/asiakas", "not a directory");
    }

    // The inputs no command can read, by what is wrong with them.
    struct Input {
        const char* kind;
        std::string name;
        bool isDirectory;
    };
    std::vector<Input> inputs() const {
        return {
            {"name too long", std::string(256, 'n'), false},
            {"loop of links", "loop-a", false},
            {"through a file", "plain.txt/x", false},
            {"directory", "folder", true},
            {"FIFO", "fifo", false},
        };
    }
};

// "@" in a command stands for the input. Commands that take a directory there are not
// given the directory.
struct Command {
    std::vector<std::string> args;
    bool takesDirectory = false;
};

const Command kCommands[] = {
    {{"parse", "@"}},
    {{"parse", "--list", "@"}},
    {{"parse", "--scrambled", "@"}},
    {{"names", "@"}},
    {{"job", "info", "@"}},
    {{"job", "csv", "@"}},
    {{"job", "dxf", "@", "out.dxf"}},
    {{"job", "write", "@", "out.job"}},
    {{"drill", "info", "@"}},
    {{"drill", "scale", "@", "--by", "multiply254", "out.drl"}},
    {{"scramble", "@", "out.txt"}},
    {{"descramble", "@", "out.txt"}},
    {{"message", "--catalogue", "@", "100"}},
    {{"bundle", "list", "@"}},
    {{"bundle", "extract", "@", "restored"}},
    {{"store", "check", "@"}, true},
    {{"store", "load", "@"}, true},
    {{"store", "save", "@"}, true},
    {{"store", "load", "--base", "@", "inst"}},
    {{"store", "save", "--base", "@", "inst"}},
    {{"station", "@", "--name", "a", "--inbox", "in"}, true},
};

TEST_F(HostileFiles, EveryCommandFailsWithAMessage) {
    for (const Command& command : kCommands)
        for (const Input& input : inputs()) {
            if (input.isDirectory && command.takesDirectory) continue;
            std::vector<std::string> args = command.args;
            for (std::string& arg : args)
                if (arg == "@") arg = input.name;
            SCOPED_TRACE(command.args[0] + " " + command.args[1] + " on " + input.kind);
            ToolRun r = RunTool(args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.err.rfind("taskora-tool: ", 0), 0u) << r.err;
        }
}

TEST_F(HostileFiles, StationWhoseOwnFileIsAFifo) {
    ToolRun r = RunTool({"station", path("station-fifo"), "--name", "a", "--inbox", "in"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("station.txt"), std::string::npos) << r.err;
}

TEST_F(HostileFiles, StationWhoseRecordsDirectoryIsAFile) {
    ToolRun r = RunTool({"station", path("station-file"), "--name", "a", "--inbox", "in"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("asiakas"), std::string::npos) << r.err;
    EXPECT_EQ(readFile("station-file/asiakas"), "not a directory");
}

}  // namespace
