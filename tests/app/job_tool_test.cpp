/*
 * Runs the job command on instrument files and checks its summary, its table, its drawing and the
 * job file it writes back. The fixture writes a small job of three points whose results are
 * spelled out in full. Real instrument files join the drawing test where the shared test data is
 * available, and there the drawing is checked by its structure and against the point count that
 * info reports for the same inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using taskora::test::ExpectExitCodes;
using taskora::test::RunTool;
using taskora::test::ToolRun;

class JobTool : public taskora::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        writeFile("small.job", "50=title\r\n5=1\r\n4=3\r\n37=10\r\n38=20.5\r\n39=1.25\r\n6=7\r\n"
                               "5=2\r\n4=3\r\n37=11\r\n38=21\r\n90=1\r\n5=3\r\n4=8\r\n37=-1\r\n38=-2\r\n39=-3\r\n");
    }
    // The real instrument files of the shared test data, where they are.
    std::vector<std::string> realFiles() const {
        const char* shared = std::getenv("TASKORA_SHARED_DIR");
        fs::path dir = fs::path(shared ? shared : "") / "testdata" / "geodimeter";
        std::vector<std::string> files;
        // With the variable unset or the directory absent the list stays empty, and the tests go
        // on with the small job alone.
        if (shared && fs::is_directory(dir))
            for (const char* name : {"DT.job", "ullo.job", "DT.are"}) files.push_back((dir / name).string());
        return files;
    }
};

TEST_F(JobTool, InfoAndCsv) {
    // Giving the same file twice doubles the points to 6 and leaves the ranges as they are, so
    // inputs are added together. The missing z of point 2 counts as 0, inside the range from -3 to
    // 1.25.
    ToolRun info = RunTool({"job", "info", path("small.job"), path("small.job")});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "points 6\nx -1 11\ny -2 21\nz -3 1.25\n");

    ToolRun csv = RunTool({"job", "csv", path("small.job")});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out,
              "point number,point type,x,y,z,value6,line flag\r\n"
              "1,3,10,20.5,1.25,7,0\r\n"
              "2,3,11,21,0,0,1\r\n"
              "3,8,-1,-2,-3,0,0\r\n");
}

TEST_F(JobTool, DxfDrawing) {
    ToolRun r = RunTool({"job", "dxf", path("small.job"), path("out.dxf")});
    EXPECT_EQ(r.status, 0);
    std::string dxf = readFile("out.dxf");
    // Builds the start common to all entities, the kind under code 0 and the layer under code 8;
    // the caller supplies the remaining pairs.
    auto entity = [](const char* kind, const char* layer, const char* at) {
        return std::string("0\r\n") + kind + "\r\n8\r\n" + layer + "\r\n" + at;
    };
    // The axes are exchanged: the job's y goes to code 10 and its x to code 20, so point 1 at x
    // 10, y 20.5 is drawn at 20.5, 10. A point gives a POINT and a TEXT holding its number, on a
    // layer named after its type. The flag of point 2 adds a LINE from point 1, placed before
    // point 2's own entities.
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
    // The small job is always among the inputs, so the test has something to draw without the
    // shared data.
    std::vector<std::string> inputs = {path("small.job")};
    for (const std::string& file : realFiles()) inputs.push_back(file);
    std::vector<std::string> args = {"job", "dxf"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(path("real.dxf"));
    ASSERT_EQ(RunTool(args).status, 0);
    std::istringstream in(readFile("real.dxf"));
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    // getline takes off the linefeed but leaves the carriage return, which is checked and then
    // removed before the code is turned into a number.
    while (std::getline(in, code) && std::getline(in, value)) {
        ASSERT_FALSE(code.empty());
        ASSERT_EQ(code.back(), '\r');
        ASSERT_EQ(value.back(), '\r');
        code.pop_back();
        value.pop_back();
        size_t used = 0;
        int number = std::stoi(code, &used);
        // stoi stops quietly at the first character that is no digit, so the length it used must
        // be the whole code.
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
        // In these drawings the codes from 10 to 40 carry coordinates and the text height, so
        // their values have to read as numbers.
        if (pairs[i].first >= 10 && pairs[i].first <= 40) {
            EXPECT_NO_THROW((void)std::stod(pairs[i].second));
        }
    }
    EXPECT_EQ(sections, 2);
    EXPECT_EQ(entities, 1);
    args = {"job", "info"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    ToolRun info = RunTool(args);
    // Two commands count the same inputs independently: the POINT entities drawn must equal the
    // points info reports.
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "points " + std::to_string(points));
}

TEST_F(JobTool, WriteReadsAllThenWritesOneFile) {
    // The last path is the output and those before it are inputs, so the written file holds both
    // copies of the small job.
    EXPECT_EQ(RunTool({"job", "write", path("small.job"), path("small.job"), path("both.job")}).status, 0);
    std::string both = readFile("both.job");
    // The writer uses its own field order, with 6= ahead of the coordinates though the input had
    // it after them. Numbers get six decimals, and a line flag of 0 is written out.
    const std::string first = "5=1\r\n4=3\r\n6=7.000000\r\n37=10.000000\r\n38=20.500000\r\n39=1.250000\r\n90=0\r\n";
    EXPECT_EQ(both.substr(0, first.size()), first);
    ToolRun info = RunTool({"job", "info", path("both.job")});
    // Reading the file back gives the same summary as reading the small job twice, so no point or
    // range is lost on the way.
    EXPECT_EQ(info.out, "points 6\nx -1 11\ny -2 21\nz -3 1.25\n");
}

TEST_F(JobTool, UnreadableFilesAndWrongUsage) {
    // One missing file fails the whole command even after a readable one. A single path after dxf
    // is wrong usage, because both an input and an output are needed.
    ExpectExitCodes({
        {{"job", "info", path("missing.job")}, 1},
        {{"job", "csv", path("small.job"), path("missing.job")}, 1},
        {{"job", "dxf", path("missing.job"), path("x.dxf")}, 1},
        {{"job", "dxf", path("small.job"), path("no/dir/x.dxf")}, 1},
        {{"job", "write", path("small.job"), path("no/dir/x.job")}, 1},
        {{"job"}, 2},
        {{"job", "info"}, 2},
        {{"job", "dxf", path("small.job")}, 2},
        {{"job", "frobnicate", path("small.job")}, 2},
    });
    EXPECT_FALSE(exists("x.dxf"));
}

}  // namespace
