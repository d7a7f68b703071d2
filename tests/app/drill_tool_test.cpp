/*
 * Runs the drill command on small programs written to the scratch directory and checks the summary
 * that info prints and the file that scale writes. SetUp writes small.drl anew for each test, so a
 * run cannot affect the next. The last test makes its own much larger input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

namespace {

using taskora::test::ExpectExitCodes;
using taskora::test::RunTool;
using taskora::test::ToolRun;

class DrillTool : public taskora::test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Eight lines give 8 blocks and 8 linefeeds. The 11 words add up when the % and the
        // bracketed comment count as one each.
        writeFile("small.drl", "M48\r\nT01C0.125\r\n%\r\nG5\r\n(DRILL 1)\r\nX0125Y-033\r\nX2500Y0100\r\nM30\r\n");
    }
};

TEST_F(DrillTool, InfoInEachNotation) {
    struct Case {
        std::vector<std::string> notation;
        const char* out;
    };
    // Without a notation the coordinates are read as metric, digits as they stand. Notation 4
    // multiplies them by 2.54, so X0125 is 317.5, and notation 6 by 0.254, so it is 31.75.
    const Case cases[] = {
        {{}, "blocks 8\nwords 11\nlinefeeds 8\nx 125 2500\ny -33 100\n"},
        {{"--notation", "metric"}, "blocks 8\nwords 11\nlinefeeds 8\nx 125 2500\ny -33 100\n"},
        {{"--notation", "4"}, "blocks 8\nwords 11\nlinefeeds 8\nx 317.5 6350\ny -83.82 254\n"},
        {{"--notation", "5"}, "blocks 8\nwords 11\nlinefeeds 8\nx 3175 63500\ny -83.82 2540\n"},
        {{"--notation", "6"}, "blocks 8\nwords 11\nlinefeeds 8\nx 31.75 635\ny -8.382 25.4\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"drill", "info", path("small.drl")};
        args.insert(args.end(), c.notation.begin(), c.notation.end());
        SCOPED_TRACE(args.back());
        ToolRun r = RunTool(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(DrillTool, ScaleWritesTheProgramBack) {
    struct Case {
        const char* by;
        const char* written;
    };
    // Despite their names, multiply100 and divide100 change a coordinate by a factor of 10: 125
    // becomes 1250 or 12. The other two use 2.54, so 125 becomes 317.5, written 318, and -33
    // divided gives -12.99, written -13. Results are whole numbers, leading zeros go, and G5 comes
    // back as G05.
    const Case cases[] = {
        {"multiply100", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX1250Y-330\r\nX25000Y1000\r\nM30\r\n"},
        {"divide100", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX12Y-3\r\nX250Y10\r\nM30\r\n"},
        {"multiply254", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX318Y-84\r\nX6350Y254\r\nM30\r\n"},
        {"divide254", "M48\r\nT01C0\r\n%\r\nG05\r\n(DRILL 1)\r\nX49Y-13\r\nX984Y39\r\nM30\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        ToolRun r = RunTool({"drill", "scale", path("small.drl"), "--notation", "metric", "--by", c.by, path("out.drl")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(readFile("out.drl"), c.written);
    }
}

TEST_F(DrillTool, UnreadableFilesAndWrongUsage) {
    // Status 1 stands for files that cannot be read or written, status 2 for a command line that
    // is refused.
    ExpectExitCodes({
        {{"drill", "info", path("missing.drl")}, 1},
        {{"drill", "scale", path("missing.drl"), "--notation", "4", "--by", "divide100", path("o.drl")}, 1},
        {{"drill", "scale", path("small.drl"), "--by", "divide100", path("no/o.drl")}, 1},
        {{"drill"}, 2},
        {{"drill", "info"}, 2},
        {{"drill", "info", path("small.drl"), "--notation", "7"}, 2},
        {{"drill", "info", path("small.drl"), "--notation"}, 2},
        {{"drill", "scale", path("small.drl"), "--by", "multiply3", path("o.drl")}, 2},
        {{"drill", "scale", path("small.drl"), path("o.drl")}, 2},
        {{"drill", "cut", path("small.drl")}, 2},
    });
    // Several of the commands above name o.drl as their output, and none may leave it behind.
    EXPECT_FALSE(exists("o.drl"));
}

// A file of one long line is scaled word for word: no word is cut where a piece of the
// file ends.
TEST_F(DrillTool, ScalesALongLineWithoutCuttingAWord) {
    // The loop stops at 166667 words of six characters, 1000002 bytes without a line break. 23714
    // times 2.54 is 60233.56, so a whole word comes out as X60234, and one cut in two would scale
    // to something else.
    std::string text;
    while (text.size() < 1000000) text += "X23714";
    writeFile("line.drl", text);
    ToolRun r = RunTool({"drill", "scale", path("line.drl"), "--by", "multiply254", path("out.drl")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = readFile("out.drl");
    size_t words = 0;
    for (size_t at = out.find('X'); at != std::string::npos; at = out.find('X', at + 1)) {
        ++words;
        // Stops at the first wrong word, which keeps one fault from filling the log with thousands
        // of failures.
        ASSERT_EQ(out.compare(at, 6, "X60234"), 0) << out.substr(at, 12);
    }
    // The comparison above sees only the words that are there; the count shows that none was lost
    // or added.
    EXPECT_EQ(words, text.size() / 6);
}

}  // namespace
