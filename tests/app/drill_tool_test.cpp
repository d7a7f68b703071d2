#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolResult {
    int status = -1;
    std::string out;
};

std::string toolPath() {
    const char* dir = std::getenv("TASKORA_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/taskora-tool";
}

ToolResult runTool(const std::string& arguments) {
    std::string command = "'" + toolPath() + "' " + arguments + " 2>/dev/null </dev/null";
    ToolResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class DrillTool : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(toolPath())) FAIL() << "taskora-tool not built: " << toolPath();
        m_dir = fs::path(testing::TempDir()) / ("drill_tool_" + std::to_string(::getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "small.drl", std::ios::binary)
            << "M48\r\nT01C0.125\r\n%\r\nG5\r\n(DRILL 1)\r\nX0125Y-033\r\nX2500Y0100\r\nM30\r\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const char* name) { return "'" + (m_dir / name).string() + "'"; }
    std::string read(const char* name) {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    fs::path m_dir;
};

TEST_F(DrillTool, InfoInEachNotation) {
    struct Case {
        const char* notation;
        const char* out;
    };
    const Case cases[] = {
        {"", "blocks 8\nwords 11\nlinefeeds 8\nx 125 2500\ny -33 100\n"},
        {"--notation metric", "blocks 8\nwords 11\nlinefeeds 8\nx 125 2500\ny -33 100\n"},
        {"--notation 4", "blocks 8\nwords 11\nlinefeeds 8\nx 317.5 6350\ny -83.82 254\n"},
        {"--notation 5", "blocks 8\nwords 11\nlinefeeds 8\nx 3175 63500\ny -83.82 2540\n"},
        {"--notation 6", "blocks 8\nwords 11\nlinefeeds 8\nx 31.75 635\ny -8.382 25.4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        ToolResult r = runTool("drill info " + file("small.drl") + " " + c.notation);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(DrillTool, ScaleWritesTheProgramBack) {
    struct Case {
        const char* by;
        const char* written;
    };
    const Case cases[] = {
        {"multiply100", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX1250Y-330\r\nX25000Y1000\r\nM30\r\n"},
        {"divide100", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX12Y-3\r\nX250Y10\r\nM30\r\n"},
        {"multiply254", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX318Y-84\r\nX6350Y254\r\nM30\r\n"},
        {"divide254", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX49Y-13\r\nX984Y39\r\nM30\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        ToolResult r = runTool("drill scale " + file("small.drl") + " --notation metric --by " + c.by + " " + file("out.drl"));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read("out.drl"), c.written);
    }
}

TEST_F(DrillTool, UnreadableFilesAndWrongUsage) {
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"drill info " + file("missing.drl"), 1},
        {"drill scale " + file("missing.drl") + " --notation 4 --by divide100 " + file("o.drl"), 1},
        {"drill scale " + file("small.drl") + " --by divide100 '" + (m_dir / "no" / "o.drl").string() + "'", 1},
        {"drill", 2},
        {"drill info", 2},
        {"drill info " + file("small.drl") + " --notation 7", 2},
        {"drill info " + file("small.drl") + " --notation", 2},
        {"drill scale " + file("small.drl") + " --by multiply3 " + file("o.drl"), 2},
        {"drill scale " + file("small.drl") + " " + file("o.drl"), 2},
        {"drill cut " + file("small.drl"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runTool(c.arguments).status, c.status);
    }
    EXPECT_FALSE(fs::exists(m_dir / "o.drl"));
}

}  // namespace
