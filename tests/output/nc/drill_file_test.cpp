/*
 * Checks how drill text becomes a program of blocks and words, how that program is written back
 * and scaled, and which windows hear of a change. Most checks turn the program into one line of
 * text with describe and compare strings. File reads leave their result in App().NcProgram, which
 * writing and the survey functions then work on, so the order of calls within a test matters.
 * Texts parsed directly go through a builder of their own and serve as the reference for reading
 * the same text from a file in pieces.
 */
#include "output/nc/drill_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/native_path.h"
#include "output/nc/nc_program.h"
#include "output/survey/survey_functions.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

// The program as text: words "L=value", "(text)" or ",text", blocks ended by " |".
std::string describe(Node* program) {
    std::string out;
    char number[64];
    // A block is named by its first word, so the inner loop starts at the block pointer itself.
    for (NcWord* block = FirstNcBlock(program); block; block = NextNcBlock(block)) {
        for (NcWord* word = block; word; word = NextNcWord(word)) {
            // The blank is left out at the very start; after a block end it separates "|" from the
            // next word.
            if (!out.empty() && out.back() != ' ') out += ' ';
            if (word->letter == '(' || word->letter == ',') {
                // The closing bracket is added here and is not part of the stored text, so an
                // unclosed comment is shown closed as well.
                out += word->letter == '(' ? "(" + std::string(word->text) + ")" : "," + std::string(word->text);
                continue;
            }
            // Ten significant digits hide the rounding noise of the inch factors yet keep values
            // such as 3135800.18 whole.
            std::snprintf(number, sizeof number, "%c=%.10g", word->letter, word->value);
            out += word->letter == '%' ? "%" : number;
        }
        out += " |";
    }
    return out;
}

std::string parse(const std::string& text, int notation, long* lineFeeds = nullptr) {
    NcProgramBuilder builder;
    long count = ParseDrillText(builder, text.data(), text.size(), notation);
    if (lineFeeds) *lineFeeds = count;
    // The text is made before the release, since describe walks the nodes that the release gives
    // up.
    std::string described = describe(builder.program());
    ReleaseNcProgram(builder.program());
    return described;
}

class DrillFileTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ResetAppContext();
    }
    void TearDown() override {
        // The program goes before the context is reset, while App() still holds the pointer to it.
        ClearNcProgram();
        ResetAppContext();
        ScratchDirTest::TearDown();
    }
    // A file in the test's directory, and its name as the engine is given it.
    std::string write(const std::string& name, const std::string& bytes) {
        writeFile(name, bytes);
        return pathOf(name);
    }
    std::string pathOf(const std::string& name) { return LatinPath(path(name)); }
};

TEST(DrillText, WordsAndNotations) {
    struct Case {
        const char* text;
        int notation;
        const char* program;
        long lineFeeds;
    };
    // With kDrillInch5 the factor falls tenfold for each further digit, leading zeros counted: X1
    // is 1 x 25400, X0125 is 125 x 25.4 = 3175 and X123456 is 123456 x 0.254. Seven digits get the
    // plain 2.54, and so does Y-033: -33 x 2.54 = -83.82. A letter without a number has the value
    // 0, and letters outside the accepted set vanish, so METRIC leaves M, T, R and C. Blank lines
    // make no block but are counted: the text with X1Y2 and Y3 has five line feeds and two blocks.
    const Case cases[] = {
        {"X0125Y-033\n", kDrillInch5, "X=3175 Y=-83.82 |", 1},
        {"X1\nX12\nX123\nX1234\nX12345\nX123456\nX1234567\n", kDrillInch5,
         "X=25400 | X=30480 | X=31242 | X=31343.6 | X=31356.3 | X=31357.824 | X=3135800.18 |", 7},
        {"X1.5Y-2\n", kDrillInch4, "X=3.81 Y=-5.08 |", 1},
        {"X100Y-10\n", kDrillInch6, "X=25.4 Y=-2.54 |", 1},
        {"X41.7Y-51.7\r\nX55.Y-52.375\r\n", kDrillMetric, "X=41.7 Y=-51.7 | X=55 Y=-52.375 |", 2},
        {"T01C0.125\n", kDrillInch5, "T=1 C=0.125 |", 1},  // only X and Y are converted
        {"%\nG90\nG05\n", kDrillMetric, "% | G=90 | G=5 |", 3},
        {"(DRILL 1)X5\n", kDrillMetric, "(DRILL 1) X=5 |", 1},
        {",TZ X5\n", kDrillMetric, ",TZ X=5 |", 1},
        {"M48\r\nINCH,TZ\r\n", kDrillMetric, "M=48 | C=0 ,TZ |", 2},
        {"METRIC,TZ\n", kDrillMetric, "M=0 T=0 R=0 C=0 ,TZ |", 1},
        // A ';' comment of a design program is read as words like any other text.
        {";FORMAT={2:4/ inch}\nX1\n", kDrillMetric, "F=0 R=0 M=0 A=0 T=2 | X=1 |", 2},
        {"N10G81X1\n", kDrillMetric, "G=81 X=1 |", 1},  // N is dropped with its number
        {"X.5 X+12 x5X6 X\n", kDrillMetric, "X=5 X=12 X=6 X=0 |", 1},
        {"\n\n\nX1Y2\n\nY3", kDrillMetric, "X=1 Y=2 | Y=3 |", 5},
        {"(unclosed X1\nX2", kDrillMetric, "(unclosed X1\nX2) |", 1},
        {"A1D2F3R4B5E6\n", kDrillMetric, "A=1 D=2 F=3 R=4 |", 1},
        {"", kDrillMetric, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that the expected 0 of the empty text proves the count was really set.
        long lineFeeds = -1;
        EXPECT_EQ(parse(c.text, c.notation, &lineFeeds), c.program);
        EXPECT_EQ(lineFeeds, c.lineFeeds);
    }
}

TEST_F(DrillFileTest, WrittenAsTheProgramWritesIt) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Numbers are rounded to whole ones, so 1.4 gives 1 and -2.6 gives -3, while T and G are
    // filled up to two digits. X1e300 comes back as X1 because the reader stops the number at the
    // 'e'. Line ends become "\r\n" whatever the input had.
    const Case cases[] = {
        {"T01C0.125\n", "T01C0\r\n"},
        {"G5\n", "G05\r\n"},
        {"(DRILL 1)\n", "(DRILL 1)\r\n"},
        {"%\n", "%\r\n"},
        {",TZ\n", ",TZ\r\n"},
        {"M30\nG123\n", "M30\r\nG123\r\n"},
        {"X1.4Y-2.6\n", "X1Y-3\r\n"},
        {"X1e300\n", "X1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string in = write("in.drl", c.text);
        readDrillFile(in.c_str(), kDrillMetric);
        std::string out = pathOf("out.drl");
        EXPECT_EQ(writeDrillFile(out.c_str()), 1);
        EXPECT_EQ(readFile("out.drl"), c.written);
    }
    // Values of any size are written whole.
    ClearNcProgram();
    // Built by hand, since the text form cannot carry an exponent. Clearing first keeps the
    // program of the last case from being lost when the pointer is overwritten.
    NcProgramBuilder builder;
    builder.addWord('X', 1e300);
    App().NcProgram = builder.program();
    std::string out = pathOf("huge.drl");
    EXPECT_EQ(writeDrillFile(out.c_str()), 1);
    std::string huge = readFile("huge.drl");
    // One letter, the 301 digits of 1e300 and the two bytes of the line end. The double nearest to
    // 1e300 is not a 1 followed by zeros alone, so only the first digits are compared.
    EXPECT_EQ(huge.size(), 1 + 301 + 2u);
    EXPECT_EQ(huge.substr(0, 5), "X1000");
}

TEST_F(DrillFileTest, CommentsAndPercentLinesRoundTrip) {
    // Holds just what survives writing unchanged: whole numbers, two-digit T and G words and
    // "\r\n" ends. Its eleven lines give the eleven line feeds expected below.
    const std::string text =
        "M48\r\n(DRILL 1)\r\n,METRIC\r\nT01C1\r\n%\r\nG90\r\nG05\r\nT01\r\nX100Y-200\r\n(end of holes)\r\nM30\r\n";
    std::string in = write("in.drl", text);
    EXPECT_EQ(readDrillFile(in.c_str(), kDrillMetric), 11);
    std::string out = pathOf("out.drl");
    EXPECT_EQ(writeDrillFile(out.c_str()), 1);
    EXPECT_EQ(readFile("out.drl"), text);
    EXPECT_FALSE(exists("out.ERR"));
}

TEST_F(DrillFileTest, LongFilesAreReadInPiecesCutAfterALineFeed) {
    std::string text = "M48\n";
    // Six-digit numbers keep the line length steady, and each seventh line is longer and ends in
    // "\r\n", so both line ends occur. The text grows past 64,000 bytes to need a second piece.
    for (int i = 0; text.size() < 100000; ++i)
        text += "X" + std::to_string(100000 + i) + "Y-" + std::to_string(200000 + i) + (i % 7 ? "\n" : "(c)\r\n");
    // The last byte of a 64,000-byte piece must fall inside a line, or the test would not show
    // that the cut is moved back to a line feed.
    ASSERT_NE(text[63999], '\n');
    long wholeLineFeeds = 0;
    std::string whole = parse(text, kDrillMetric, &wholeLineFeeds);
    std::string path = write("long.drl", text);
    // Parsing the same text in one go gives the reference: neither a lost line nor one read twice
    // at the cut would pass.
    EXPECT_EQ(readDrillFile(path.c_str(), kDrillMetric), wholeLineFeeds);
    EXPECT_EQ(describe(App().NcProgram), whole);
}

TEST_F(DrillFileTest, AFullPieceWithoutALineFeedIsOneBlock) {
    struct Case {
        std::string text;
        long blocks, words, lineFeeds;
    };
    std::string words;
    for (int i = 0; i < 35000; ++i) words += "X1";
    // Lowercase letters give no words, so the long runs of 'x' and 'a' only fill pieces. The
    // blanks fill one piece exactly, and 128,000 is two full pieces, which leaves X7 alone in a
    // third.
    const Case cases[] = {
        {std::string(70000, 'x') + "\nX1\n", 1, 1, 2},
        // 32,000 words in the first piece, the other 3,000 go on in a block of their own.
        {words + "\nY2\n", 3, 35001, 2},
        {std::string(64000, ' '), 0, 0, 0},
        {std::string(128000, 'a') + "X7", 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Only the length is shown on failure, as the texts are far too long to print.
        SCOPED_TRACE(c.text.size());
        std::string path = write("noline.drl", c.text);
        EXPECT_EQ(readDrillFile(path.c_str(), kDrillMetric), c.lineFeeds);
        NcProgramCounts counts = CountNcProgram(App().NcProgram);
        EXPECT_EQ(counts.blocks, c.blocks);
        EXPECT_EQ(counts.words, c.words);
    }
}

// The words of a described program, without its block ends.
std::vector<std::string> wordsOf(const std::string& described) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < described.size()) {
        size_t space = described.find(' ', at);
        if (space == std::string::npos) space = described.size();
        std::string word = described.substr(at, space - at);
        // Block ends are dropped because a piece without a line feed ends its block where the
        // whole text has none. A comment with blanks falls into several entries, but in the same
        // way on both sides of the comparison.
        if (!word.empty() && word != "|") words.push_back(word);
        at = space + 1;
    }
    return words;
}

// Pieces without a line feed end between two words: read in pieces, a long line gives the
// very words it gives read whole, whatever word straddles the end of a piece.
TEST_F(DrillFileTest, APieceWithoutALineFeedEndsOnlyBetweenWords) {
    // The units differ in length, so piece ends fall at different places in them. Six-byte X23714
    // leaves 64,000 - 6 x 10,666 = 4 bytes: a cut by size alone would part X237 from 14. The units
    // with brackets and commas put the cut inside text, where X1 must not turn into a word.
    const std::string units[] = {
        "X23714", "X23714 ", "Y-1234.5", "X 12345", "(DRILL X1)T3", ",abc X5 ", "G05M30%", "X1Y2(x)",
    };
    for (const std::string& unit : units) {
        SCOPED_TRACE(unit);
        std::string text;
        while (text.size() < 200000) text += unit;
        std::string path = write("line.drl", text);
        // The text has no line feed, so success is 0, while a failed read would give -1.
        ASSERT_EQ(readDrillFile(path.c_str(), kDrillMetric), 0);
        const std::vector<std::string> pieces = wordsOf(describe(App().NcProgram));
        const std::vector<std::string> whole = wordsOf(parse(text, kDrillMetric));
        // Two empty lists would agree, so the reference must hold something.
        ASSERT_FALSE(whole.empty());
        auto differ = std::mismatch(pieces.begin(), pieces.end(), whole.begin(), whole.end());
        // std::mismatch stops at the first difference or at the end of the shorter list; only when
        // both ends are reached are the lists equal.
        EXPECT_TRUE(differ.first == pieces.end() && differ.second == whole.end())
            << "word " << (differ.first - pieces.begin()) << ": "
            << (differ.first == pieces.end() ? "(none)" : *differ.first) << " instead of "
            << (differ.second == whole.end() ? "(none)" : *differ.second);
    }
}

TEST_F(DrillFileTest, ASecondReadReplacesTheFirst) {
    std::string first = write("a.drl", "X1Y1\nX2Y2\n");
    std::string second = write("b.drl", "X9Y9\n");
    readDrillFile(first.c_str(), kDrillMetric);
    readDrillFile(second.c_str(), kDrillMetric);
    EXPECT_EQ(describe(App().NcProgram), "X=9 Y=9 |");
    // A file that cannot be read leaves the program empty.
    std::string missing = pathOf("missing.drl");
    EXPECT_EQ(readDrillFile(missing.c_str(), kDrillMetric), -1);
    EXPECT_EQ(App().NcProgram, nullptr);
    // A null name is answered like a missing file, with -1.
    EXPECT_EQ(readDrillFile(nullptr, kDrillMetric), -1);
}

// The kernel's attribute files report a page but give a few bytes: a file that cannot be
// read to its end.
std::string shortReadingFile() {
    for (const char* name : {"/sys/kernel/profiling", "/sys/kernel/uevent_seqnum", "/sys/kernel/warn_count"}) {
        std::error_code error;
        // The error-code forms do not throw, so an entry this kernel lacks is passed over. With
        // none left the name is empty and the caller skips its test.
        uintmax_t size = fs::file_size(name, error);
        if (!error && fs::is_regular_file(name, error) && test::ReadBytes(name).size() < size) return name;
    }
    return "";
}

// Taken in part, the program could be written back over the file and cut it short.
TEST_F(DrillFileTest, AFileThatReadsShortLeavesNoProgram) {
    std::string file = shortReadingFile();
    if (file.empty()) GTEST_SKIP() << "no file that reads short";
    std::string first = write("a.drl", "X1Y1\n");
    // A program is loaded first, so that the null pointer below shows it was dropped and not
    // merely never made.
    readDrillFile(first.c_str(), kDrillMetric);
    EXPECT_EQ(readDrillFile(LatinPath(file).c_str(), kDrillMetric), -1);
    EXPECT_EQ(App().NcProgram, nullptr);
}

// Pieces are found again by 32-bit offsets; a longer file (here a sparse one) is refused
// rather than read round and round.
TEST_F(DrillFileTest, AFileBeyondFourGigabytesIsRefused) {
    std::string name = write("huge.drl", "X1Y1\n");
    std::error_code error;
    // Ten bytes past 2^32: cut to 32 bits, the size would look like a harmless 10. The shift needs
    // the wide type, since shifting a 32-bit int by 32 is undefined.
    fs::resize_file(path("huge.drl"), (uintmax_t(1) << 32) + 10, error);
    if (error) GTEST_SKIP() << "cannot make a sparse file: " << error.message();
    EXPECT_EQ(readDrillFile(name.c_str(), kDrillMetric), -1);
    EXPECT_EQ(App().NcProgram, nullptr);
}

TEST_F(DrillFileTest, ScalingByName) {
    std::string path = write("s.drl", "T01C0.5\nX100Y-200\n(X5)\n");
    readDrillFile(path.c_str(), kDrillMetric);
    struct Case {
        const char* name;
        const char* program;
    };
    // The cases run in a chain on one program, so each starts from the result before it. The names
    // do not give the factors: multiply100 turns 100 into 1000, and multiply254 turns 100 into
    // 254, which is 2.54 times. T, C and the X5 inside the comment keep their values.
    const Case cases[] = {
        {"multiply100", "T=1 C=0.5 | X=1000 Y=-2000 | (X5) |"},
        {"divide100", "T=1 C=0.5 | X=100 Y=-200 | (X5) |"},
        {"multiply254", "T=1 C=0.5 | X=254 Y=-508 | (X5) |"},
        {"divide254", "T=1 C=0.5 | X=100 Y=-200 | (X5) |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSurveyFunction(c.name, nullptr), 1);
        EXPECT_EQ(describe(App().NcProgram), c.program);
    }
    EXPECT_EQ(RunSurveyFunction("cleanNC", nullptr), 1);
    EXPECT_EQ(App().NcProgram, nullptr);
    EXPECT_EQ(RunSurveyFunction("no such function", nullptr), -1);
}

// A window that counts the notices that its data changed.
class NoticeCounter : public Window {
public:
    long handle(const Message& message) override {
        // Counted and still passed on, so the window otherwise behaves as a plain Window does.
        if (message.message == WM_USER + 6) ++notices;
        return Window::handle(message);
    }
    int notices = 0;
};

TEST_F(DrillFileTest, FunctionsTellTheOpenWindowsOnly) {
    test::StartTestPlatform();
    auto* map = new NoticeCounter;
    auto* nc = new NoticeCounter;
    ASSERT_EQ(map->create(nullptr, "Kartta"), 1);
    ASSERT_EQ(nc->create(nullptr, "NC-ohjelma"), 1);
    App().MapWindowHandle = map->hwnd();
    App().NcWindowHandle = nc->hwnd();
    std::string job = write("t.job", "5=1\r\n");
    struct Case {
        const char* name;
        const char* tempfile;
        int result, mapNotices, ncNotices;
    };
    // The notice counts add up over the cases. "lattatiedottemp" and "clean latta" reach the map
    // alone, scaling and "cleanNC" the NC window alone, and saving tells neither. The last row is
    // refused with 0 and leaves both counts as they were.
    const Case cases[] = {
        {"lattatiedottemp", job.c_str(), 1, 1, 0},
        {"savelattatiedottemp", job.c_str(), 1, 1, 0},
        {"clean latta", nullptr, 1, 2, 0},
        {"multiply254", nullptr, 1, 2, 1},
        {"cleanNC", nullptr, 1, 2, 2},
        {"lattatiedottemp", nullptr, 0, 2, 2},  // an entry without "tempfile"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSurveyFunction(c.name, c.tempfile), c.result);
        EXPECT_EQ(map->notices, c.mapNotices);
        EXPECT_EQ(nc->notices, c.ncNotices);
    }
    // Handles of closed windows are recognised and left alone.
    DestroyWindow(App().MapWindowHandle);
    DestroyWindow(App().NcWindowHandle);
    test::RunUntilIdle();
    EXPECT_EQ(RunSurveyFunction("clean latta", nullptr), 1);
    EXPECT_EQ(RunSurveyFunction("divide100", nullptr), 1);
    test::Reset();
}

TEST_F(DrillFileTest, RealDrillFiles) {
    const char* shared = std::getenv("TASKORA_SHARED_DIR");
    fs::path dir = fs::path(shared ? shared : "") / "testdata" / "drill";
    // Without the shared directory the test is skipped, not failed.
    if (!shared || !fs::is_directory(dir)) GTEST_SKIP() << "no test data at " << dir;
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".drl") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes = test::ReadBytes(entry.path().string());
        // Counted from the raw bytes, independently of the reader's own count.
        long lineFeeds = long(std::count(bytes.begin(), bytes.end(), '\n'));
        std::string path = LatinPath(entry.path().string());
        std::vector<std::vector<double>> values;
        // The order fixes the indexes used below: values[0] is metric, [1] inch4, [2] inch5 and
        // [3] inch6.
        for (int notation : {kDrillMetric, kDrillInch4, kDrillInch5, kDrillInch6}) {
            EXPECT_EQ(readDrillFile(path.c_str(), notation), lineFeeds);
            values.emplace_back();
            for (NcWord* block = FirstNcBlock(App().NcProgram); block; block = NextNcBlock(block))
                for (NcWord* word = block; word; word = NextNcWord(word))
                    if (word->letter == 'X' || word->letter == 'Y') values.back().push_back(word->value);
        }
        ASSERT_FALSE(values[0].empty());
        for (size_t i = 0; i < values[0].size(); ++i) {
            EXPECT_NEAR(values[1][i], values[0][i] * 2.54, 1e-9);
            EXPECT_NEAR(values[3][i], values[0][i] * 0.254, 1e-9);
            // The inch5 factor depends on the number of digits, which the stored value no longer
            // shows, so here it is only checked to be finite.
            EXPECT_TRUE(std::isfinite(values[2][i]));
        }
        if (entry.path().filename() == "clockblock.drl") {
            EXPECT_EQ(values[0][0], 1600);          // X001600
            EXPECT_NEAR(values[2][0], 406.4, 1e-9);  // six digits: x 0.1 x 2.54
        }
        if (entry.path().filename() == "hit.drl") {
            EXPECT_EQ(values[0], (std::vector<double>{0, 0}));
        }
    }
    // An empty or incomplete directory would otherwise pass without testing the files it lacks.
    EXPECT_EQ(files, 3);
}

}  // namespace
}  // namespace taskora
