#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class JobTool : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(toolPath())) FAIL() << "taskora-tool not built: " << toolPath();
        m_dir = fs::path(testing::TempDir()) / ("job_tool_" + std::to_string(::getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "small.job", std::ios::binary)
            << "50=title\r\n5=1\r\n4=3\r\n37=10\r\n38=20.5\r\n39=1.25\r\n6=7\r\n"
               "5=2\r\n4=3\r\n37=11\r\n38=21\r\n90=1\r\n5=3\r\n4=8\r\n37=-1\r\n38=-2\r\n39=-3\r\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const char* name) { return "'" + (m_dir / name).string() + "'"; }
    fs::path m_dir;
};

TEST_F(JobTool, InfoAndCsv) {
    ToolResult info = runTool("job info " + file("small.job") + " " + file("small.job"));
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "points 6\nx -1 11\ny -2 21\nz -3 1.25\n");

    ToolResult csv = runTool("job csv " + file("small.job"));
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "point number,point type,x,y,z,value6,line flag\r\n"
              "1,3,10,20.5,1.25,7,0\r\n"
              "2,3,11,21,0,0,1\r\n"
              "3,8,-1,-2,-3,0,0\r\n");
}

TEST_F(JobTool, DxfDrawing) {
    ToolResult r = runTool("job dxf " + file("small.job") + " " + file("out.dxf"));
    EXPECT_EQ(r.status, 0);
    std::string dxf = readBytes(m_dir / "out.dxf");
    auto entity = [](const char* kind, const char* layer, const char* at) {
        return std::string("0\r\n") + kind + "\r\n8\r\n" + layer + "\r\n" + at;
    };
    std::string expected = std::string("0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n0\r\nENDSEC\r\n") +
                           "0\r\nSECTION\r\n2\r\nENTITIES\r\n" +
                           entity("POINT", "TYPE_3", "10\r\n20.5\r\n20\r\n10\r\n30\r\n1.25\r\n") +
                           entity("TEXT", "TYPE_3", "10\r\n20.5\r\n20\r\n10\r\n30\r\n1.25\r\n40\r\n0.5\r\n1\r\n1\r\n") +
                           entity("LINE", "TYPE_3",
                                  "10\r\n20.5\r\n20\r\n10\r\n30\r\n1.25\r\n11\r\n21\r\n21\r\n11\r\n31\r\n0\r\n") +
                           entity("POINT", "TYPE_3", "10\r\n21\r\n20\r\n11\r\n30\r\n0\r\n") +
                           entity("TEXT", "TYPE_3", "10\r\n21\r\n20\r\n11\r\n30\r\n0\r\n40\r\n0.5\r\n1\r\n2\r\n") +
                           entity("POINT", "TYPE_8", "10\r\n-2\r\n20\r\n-1\r\n30\r\n-3\r\n") +
                           entity("TEXT", "TYPE_8", "10\r\n-2\r\n20\r\n-1\r\n30\r\n-3\r\n40\r\n0.5\r\n1\r\n3\r\n") +
                           "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    EXPECT_EQ(dxf, expected);
}

// A drawing of real data reads as group code / value pairs with its sections in place.
TEST_F(JobTool, DxfOfRealDataIsWellFormed) {
    const char* shared = std::getenv("TASKORA_SHARED_DIR");
    fs::path dir = fs::path(shared ? shared : "") / "testdata" / "geodimeter";
    std::string inputs = file("small.job");
    if (shared && fs::is_directory(dir))
        for (const char* name : {"DT.job", "ullo.job", "DT.are"}) inputs += " '" + (dir / name).string() + "'";
    ASSERT_EQ(runTool("job dxf " + inputs + " " + file("real.dxf")).status, 0);
    std::istringstream in(readBytes(m_dir / "real.dxf"));
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        ASSERT_FALSE(code.empty());
        ASSERT_EQ(code.back(), '\r');
        ASSERT_EQ(value.back(), '\r');
        code.pop_back();
        value.pop_back();
        size_t used = 0;
        int number = std::stoi(code, &used);
        ASSERT_EQ(used, code.size()) << code;
        pairs.emplace_back(number, value);
    }
    ASSERT_GE(pairs.size(), 8u);
    EXPECT_EQ(pairs.back(), (std::pair<int, std::string>{0, "EOF"}));
    long points = 0, sections = 0, entities = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] == std::pair<int, std::string>{0, "POINT"}) ++points;
        if (pairs[i] == std::pair<int, std::string>{0, "SECTION"}) ++sections;
        if (pairs[i] == std::pair<int, std::string>{2, "ENTITIES"}) ++entities;
        if (pairs[i].first >= 10 && pairs[i].first <= 40) EXPECT_NO_THROW((void)std::stod(pairs[i].second));
    }
    EXPECT_EQ(sections, 2);
    EXPECT_EQ(entities, 1);
    ToolResult info = runTool("job info " + inputs);
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "points " + std::to_string(points));
}

TEST_F(JobTool, WriteReadsAllThenWritesOneFile) {
    EXPECT_EQ(runTool("job write " + file("small.job") + " " + file("small.job") + " " + file("both.job")).status, 0);
    std::string both = readBytes(m_dir / "both.job");
    const std::string first = "5=1\r\n4=3\r\n6=7.000000\r\n37=10.000000\r\n38=20.500000\r\n39=1.250000\r\n90=0\r\n";
    EXPECT_EQ(both.substr(0, first.size()), first);
    ToolResult info = runTool("job info " + file("both.job"));
    EXPECT_EQ(info.out, "points 6\nx -1 11\ny -2 21\nz -3 1.25\n");
}

TEST_F(JobTool, UnreadableFilesAndWrongUsage) {
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"job info " + file("missing.job"), 1},
        {"job csv " + file("small.job") + " " + file("missing.job"), 1},
        {"job dxf " + file("missing.job") + " " + file("x.dxf"), 1},
        {"job dxf " + file("small.job") + " '" + (m_dir / "no" / "dir" / "x.dxf").string() + "'", 1},
        {"job write " + file("small.job") + " '" + (m_dir / "no" / "dir" / "x.job").string() + "'", 1},
        {"job", 2},
        {"job info", 2},
        {"job dxf " + file("small.job"), 2},
        {"job frobnicate " + file("small.job"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runTool(c.arguments).status, c.status);
    }
    EXPECT_FALSE(fs::exists(m_dir / "x.dxf"));
}

}  // namespace
