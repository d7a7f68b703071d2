// Compressed files: expansion of hand-made SZDD data, round trips through the compressor
// and the file-level expansion that leaves no half-written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/lz_expand.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

// Builds compressed data by hand and with CompressBytes, expands it again and compares the bytes,
// first in memory and then through ExpandFile on disk. The helper here makes the 14 bytes in front
// of the data: nine fixed ones, the tenth for the character missing from the file name, then the
// expanded length with its low byte first, so 5 becomes 05 00 00 00. The "A" is a literal of its
// own because a hex escape would swallow it as one more digit. The memory tests are independent of
// each other, while the file tests work in the scratch directory m_dir.
std::string header(char missing, uint32_t length) {
    std::string h("SZDD\x88\xF0\x27\x33" "A", 9);
    h += missing;
    for (int i = 0; i < 4; ++i) h += static_cast<char>((length >> (8 * i)) & 0xFF);
    return h;
}

TEST(LzExpandTest, HandMadeDataExpands) {
    struct Case {
        const char* what;
        std::string data;
        std::string expected;
    };
    // A flag byte comes before up to eight items, lowest bit first: 1 is a literal, 0 a two-byte
    // match. 0x1F thus announces five literals. In F0 F3 the position is F0 plus the high half of
    // F3, 0xFF0 or 4080, and the length is the low half plus 3, so 6. That match reads bytes it
    // has itself just written. The explicit sizes keep the zero bytes, at which a plain literal
    // would end.
    const Case cases[] = {
        {"literals", header('b', 5) + std::string("\x1F" "hello", 6), "hello"},
        {"a match in the blank-filled window", header('t', 4) + std::string("\x00\x00\x01", 3), "    "},
        {"a match of what was just written",
         header(0, 9) + std::string("\x07" "abc" "\xF0\xF3", 6), "abcabcabc"},  // from 4080, 6 long
        {"empty", header('x', 0), ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(ExpandBytes(c.data, out), 1) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    EXPECT_EQ(CompressedNameChar(header('b', 5)), 'b');
}

TEST(LzExpandTest, BrokenDataIsRefused) {
    const std::string cases[] = {
        "",
        "SZDD",
        "not compressed at all, just a text file",
        header('b', 10) + std::string("\x1F" "hello", 6),          // shorter than it says
        header('b', 0xFFFFFFFF) + std::string("\x1F" "hello", 6),  // a forged length
        header('b', 3) + std::string("\x00\x01", 2),               // a match cut in half
    };
    for (const std::string& c : cases) {
        // The old content proves that a refusal empties the output and does not merely leave it
        // alone.
        std::string out = "stale";
        EXPECT_EQ(ExpandBytes(c, out), 0);
        EXPECT_TRUE(out.empty());
    }
}

TEST(LzExpandTest, CompressedBytesExpandToTheOriginal) {
    std::mt19937 random(7);
    std::string noise(10000, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    std::string text;
    // The 37 different lines repeat after 1137 bytes, well within the 4096-byte window, so later
    // lines can be packed as matches. Only this text is held to a size limit, as random bytes do
    // not shrink.
    for (int i = 0; i < 400; ++i) text += "1=PK" + std::to_string(i % 37) + " 37=1234.567 38=567.890\r\n";
    const std::string cases[] = {"", "a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "    leading blanks", text, noise,
                                 std::string(5000, ' ') + "x"};
    for (const std::string& plain : cases) {
        std::string packed = CompressBytes(plain, 'b');
        std::string out;
        ASSERT_EQ(ExpandBytes(packed, out), 1) << plain.size();
        EXPECT_EQ(out, plain);
        if (plain == text) {
            EXPECT_LT(packed.size(), plain.size() / 3);
        }
    }
}

class LzFileTest : public test::ScratchDirTest {
protected:
    void write(const std::string& name, const std::string& data) { writeFile(name, data); }
    std::string read(const std::string& name) { return readFile(name); }
};

TEST_F(LzFileTest, FilesExpandAndAFailureLeavesNoTarget) {
    write("print.tx_", CompressBytes("Tulostus\r\nsivu\r\n", 't'));
    write("plain.txt", "ei pakattu");
    // The flag byte 0x01 announces one literal, the x, and then the data ends, 99 bytes short of
    // the promised 100.
    write("broken.jo_", header('b', 100) + "\x01x");
    EXPECT_EQ(ExpandFile(m_dir + "/print.tx_", m_dir + "/print.txt"), 1);
    EXPECT_EQ(read("print.txt"), "Tulostus\r\nsivu\r\n");
    // A source without the compressed header is copied as it stands and counts as success.
    EXPECT_EQ(ExpandFile(m_dir + "/plain.txt", m_dir + "/copy.txt"), 1);
    EXPECT_EQ(read("copy.txt"), "ei pakattu");
    EXPECT_EQ(ExpandFile(m_dir + "/broken.jo_", m_dir + "/broken.job"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/broken.job"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/broken.job.tmp"));
    EXPECT_EQ(ExpandFile(m_dir + "/missing.tx_", m_dir + "/missing.txt"), 0);
    EXPECT_EQ(ExpandFile(m_dir + "/print.tx_", m_dir + "/no/dir/print.txt"), 0);
}

}  // namespace
}  // namespace taskora
