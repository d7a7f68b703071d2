#include "output/link/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taskora {
namespace {

// A window of a few text rows: what is drawn lands in a character grid, so scrolling and
// line breaks are seen as the user would see them.
class GridSink : public TextSink {
public:
    explicit GridSink(int rows) : m_rows(rows), m_grid(size_t(rows)) {}
    void measure(unsigned char, int* width, int* height) override {
        *width = 10;
        *height = 20;
    }
    int clientHeight() override { return m_rows * 20; }
    void drawChar(int x, int y, unsigned char c) override {
        ASSERT_GE(y, 0);
        ASSERT_LT(y / 20, m_rows);
        std::string& row = m_grid[size_t(y / 20)];
        if (row.size() < size_t(x / 10) + 1) row.resize(size_t(x / 10) + 1, ' ');
        row[size_t(x / 10)] = char(c);
    }
    void scrollUp(int height) override {
        ASSERT_EQ(height, 20);
        m_grid.erase(m_grid.begin());
        m_grid.emplace_back();
        ++m_scrolls;
    }
    void beginText() override { ++m_begins; }

    std::vector<std::string> rows() const { return m_grid; }
    int scrolls() const { return m_scrolls; }
    int begins() const { return m_begins; }

private:
    int m_rows;
    std::vector<std::string> m_grid;
    int m_scrolls = 0;
    int m_begins = 0;
};

TEST(TerminalText, LineEndsGiveSingleBreaksAndNoBlankLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"abc", {"abc"}},
        {"\r\nabc", {"abc"}},                      // CR LF at the start of an empty window
        {"ab\r\ncd\r\n", {"ab", "cd"}},
        {"ab\r\n\r\n\n\rcd", {"ab", "cd"}},        // a run of line ends is one break
        {"a\tb", {"a", "b"}},                      // any control byte breaks the line
        {std::string("x\0y", 3), {"x", "y"}},
        {"\xe4\xf6", {"\xe4\xf6"}},                // Latin-1 letters are drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TranscriptSink sink;
        TerminalPen pen;
        writeText(sink, pen, c.text.data(), int(c.text.size()));
        EXPECT_EQ(sink.lines(), c.lines);
    }
}

TEST(TerminalText, PenMovesAndTheWindowScrollsAtTheBottom) {
    GridSink sink(3);
    TerminalPen pen;
    writeLine(sink, pen, "one");
    EXPECT_EQ(pen.x, 0);
    EXPECT_EQ(pen.y, 20);
    EXPECT_EQ(sink.scrolls(), 0);
    // The break after "two" reaches the last row, which stays free for the pen.
    writeLine(sink, pen, "two");
    EXPECT_EQ(sink.scrolls(), 1);
    EXPECT_EQ(pen.y, 20);
    EXPECT_EQ(sink.rows(), (std::vector<std::string>{"two", "", ""}));
    writeText(sink, pen, "thr", 3);
    EXPECT_EQ(pen.x, 30);
    EXPECT_EQ(pen.y, 20);
    writeLine(sink, pen, "ee");
    EXPECT_EQ(sink.scrolls(), 2);
    EXPECT_EQ(sink.rows(), (std::vector<std::string>{"three", "", ""}));
    EXPECT_EQ(sink.begins(), 4);  // one device context per write
}

TEST(TerminalText, WriteLineStopsAtTheTerminatingZero) {
    TranscriptSink sink;
    TerminalPen pen;
    writeLine(sink, pen, std::string("shown\0hidden", 12));
    writeLine(sink, pen, "");
    writeLine(sink, pen, static_cast<const char*>(nullptr));
    writeLine(sink, pen, "next");
    EXPECT_EQ(sink.lines(), (std::vector<std::string>{"shown", "next"}));
}

}  // namespace
}  // namespace taskora
