// The help page's layout from a document and a device's measures: where each line of text
// goes, in which font, and how far the page scrolls; and what each key does.
#include "shell/help/help_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/latin1.h"
#include "core/node.h"
#include "platform/messages.h"
#include "shell/help/help_document.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// A device whose every character is as wide as the font's width (7 without one) and whose
// lines are as high as the font's height (13 without one).
Size fakeExtent(const Font& font, const std::string& text) {
    const int width = font.width > 0 ? font.width : 7;
    const int height = font.height > 0 ? font.height : 13;
    return {static_cast<int>(text.size()) * width, height};
}

class HelpLayoutTest : public ShellTest {
protected:
    HelpLayout layOut(const std::string& utf8Document, int clientWidth = 200, int clientHeight = 100) {
        const std::string text = ToLatin1(utf8Document);
        Node* document = ParseHelpDocument(text.data(), text.size());
        HelpMetrics metrics;
        metrics.clientWidth = clientWidth;
        metrics.clientHeight = clientHeight;
        metrics.startFont.face = "System";
        metrics.extent = &fakeExtent;
        HelpLayout layout = LayOutHelpDocument(document, metrics);
        ReleaseChain(document);
        return layout;
    }
};

struct PageRun {
    const char* text;
    int x;
    int64_t y;
    int height;
    int fontHeight, fontWidth, fontWeight;
    const char* face;
    Color color;
};

void expectRuns(const HelpLayout& layout, const std::vector<PageRun>& want) {
    ASSERT_EQ(layout.lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const HelpLine& got = layout.lines[i];
        const PageRun& w = want[i];
        EXPECT_EQ(got.text, w.text) << i;
        EXPECT_EQ(got.x, w.x) << w.text;
        EXPECT_EQ(got.y, w.y) << w.text;
        EXPECT_EQ(got.height, w.height) << w.text;
        EXPECT_EQ(got.font.height, w.fontHeight) << w.text;
        EXPECT_EQ(got.font.width, w.fontWidth) << w.text;
        EXPECT_EQ(got.font.weight, w.fontWeight) << w.text;
        EXPECT_EQ(got.font.face, w.face) << w.text;
        EXPECT_EQ(got.font.quality, PROOF_QUALITY) << w.text;
        EXPECT_EQ(got.font.pitchAndFamily, 18) << w.text;
        EXPECT_EQ(got.color, w.color) << w.text;
    }
}

// Every key of a document in one page, 200 pixels wide: the text before any font key in the
// default font, the later of fontsize and fontheight winning, the margins taking effect
// from the next line, paragraphs moving down by the line height, a line wrapped at its last
// blank, and a word longer than the usable width broken where it overflows.
TEST_F(HelpLayoutTest, EveryKeyOfADocumentPlacesItsText) {
    const HelpLayout layout = layOut(
        "document {\n"
        " teksti = \"Alku\"\n"
        " fontstyle = Arial\n"
        " fontsize = 12\n"
        " fontheight = 20\n"
        " fontwidth = 10\n"
        " fontweight = 700\n"
        " fontcolor = \"0,0,255\"\n"
        " leftmargin = 30\n"
        " rightmargin = 20\n"
        " paragraph = 2\n"
        " teksti = \"Otsikko\"\n"
        " paragraph = 1\n"
        " teksti = \"yy kaa koo nee vii kuu\"\n"
        " leftmargin = 0\n"
        " tuntematon = \"ohitetaan\"\n"
        " teksti = \"abcdefghijklmnopqrst\"\n"
        "}\n");
    const Color blue = RGB(0, 0, 255);
    expectRuns(layout, {
        // Before any font key: height, width and weight 0 and no face (Arial), the defaults.
        {"Alku", 0, 0, 13, 0, 0, 0, "Arial", kBlack},
        // "paragraph = 2" left one empty line of 13 below; the left margin starts here.
        {"Otsikko", 30, 26, 20, 20, 10, 700, "Arial", blue},
        // Wrapped where the blank passed 200 - 20.
        {"yy kaa koo nee", 30, 46, 20, 20, 10, 700, "Arial", blue},
        // The long word goes on to the next line from its last blank ...
        {"vii kuu", 30, 66, 20, 20, 10, 700, "Arial", blue},
        // ... and, longer than the line, is broken at the character that overflows; the
        // margin of 0 holds from the line after the one it was set on.
        {"abcdefghijklmnopqr", 0, 86, 20, 20, 10, 700, "Arial", blue},
        {"st", 0, 106, 20, 20, 10, 700, "Arial", blue},
    });
    EXPECT_EQ(layout.height, 106);
    EXPECT_EQ(layout.scrollRange, (106 - 50) / 20);  // less half the client, in units of 20
}

TEST_F(HelpLayoutTest, EdgesOfLinesParagraphsAndColours) {
    struct Case {
        const char* what;
        const char* document;
        std::vector<PageRun> runs;
        int64_t height;
    } cases[] = {
        {"an empty line is 10 high",
         "document {\n teksti = \"A\"\n paragraph = 1\n paragraph = 1\n teksti = \"B\"\n}\n",
         {{"A", 0, 0, 13, 0, 0, 0, "Arial", kBlack}, {"B", 0, 23, 13, 0, 0, 0, "Arial", kBlack}}, 23},
        {"a paragraph before any text moves by the first line height of 15",
         "document {\n paragraph = 2\n teksti = \"A\"\n}\n", {{"A", 0, 30, 13, 0, 0, 0, "Arial", kBlack}}, 30},
        {"negative and unreadable counts do not move",
         "document {\n teksti = \"A\"\n paragraph = -3\n teksti = \"B\"\n paragraph = x\n teksti = \"C\"\n}\n",
         {{"A", 0, 0, 13, 0, 0, 0, "Arial", kBlack}, {"B", 0, 0, 13, 0, 0, 0, "Arial", kBlack},
          {"C", 0, 0, 13, 0, 0, 0, "Arial", kBlack}}, 0},
        // The reader splits the bare form at its commas, which leaves one number: no colour.
        {"a bare colour is read but not used",
         "document {\n fontcolor = 255,0,0\n teksti = \"A\"\n}\n", {{"A", 0, 0, 13, 0, 0, 0, "Arial", kBlack}}, 0},
        {"a quoted colour, each part held within 0 to 255",
         "document {\n fontcolor = \"300, -5 ,7\"\n teksti = \"A\"\n}\n",
         {{"A", 0, 0, 13, 0, 0, 0, "Arial", RGB(255, 0, 7)}}, 0},
        {"a colour of fewer than three numbers is not used",
         "document {\n fontcolor = \"255,0\"\n teksti = \"A\"\n fontcolor = \"1,2,x\"\n teksti = \"B\"\n}\n",
         {{"A   B", 0, 0, 13, 0, 0, 0, "Arial", kBlack}}, 0},
        {"a font key takes effect at the next text, not on the line it ends",
         "document {\n teksti = \"A\"\n fontsize = 30\n paragraph = 1\n teksti = \"B\"\n}\n",
         {{"A", 0, 0, 13, 0, 0, 0, "Arial", kBlack}, {"B", 0, 13, 30, 30, 0, 0, "Arial", kBlack}}, 13},
        {"every block of the file, in order",
         "document {\n teksti = \"A\"\n}\ndocument {\n teksti = \"B\"\n}\n",
         {{"A  B", 0, 0, 13, 0, 0, 0, "Arial", kBlack}}, 0},
        {"a stray bracket loses nothing",
         "document {\n teksti = \"A\"\n}\n}\ndocument {\n teksti = \"B\"\n}\n",
         {{"A  B", 0, 0, 13, 0, 0, 0, "Arial", kBlack}}, 0},
        // Held at 32,767 (the margin's blank made an empty line of 10 for the paragraph to
        // count); the text then overflows at once and goes below one more empty line.
        {"huge numbers are held", "document {\n leftmargin = 99999999999\n paragraph = 99999999999\n teksti = \"A\"\n}\n",
         {{"A", 32767, 10 * 32767 + 10, 13, 0, 0, 0, "Arial", kBlack}}, 10 * 32767 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HelpLayout layout = layOut(c.document);
        expectRuns(layout, c.runs);
        EXPECT_EQ(layout.height, c.height);
    }
}

// Two texts of one line share it, each followed by two blanks' worth of room (the text's
// own and the one every item leaves), which the next wrap decision counts.
TEST_F(HelpLayoutTest, TextsThatFitShareALineWithTheirBlanks) {
    // "aaaa" 28 + 14 of blanks, "bbbb" 28 more: 70; "cccc" would end at 112 > 100.
    const HelpLayout layout = layOut(
        "document {\n teksti = \"aaaa\"\n teksti = \"bbbb\"\n teksti = \"cccc\"\n}\n", 100);
    expectRuns(layout, {{"aaaa  bbbb", 0, 0, 13, 0, 0, 0, "Arial", kBlack}, {"cccc", 0, 13, 13, 0, 0, 0, "Arial", kBlack}});
}

TEST_F(HelpLayoutTest, ShortPagesDoNotScrollAndLongOnesScrollToHalfAPageBeyond) {
    std::string tall = "document {\n";
    for (int i = 0; i < 40; ++i) tall += " teksti = \"rivi\"\n paragraph = 1\n";
    tall += "}\n";
    EXPECT_EQ(layOut("document {\n teksti = \"A\"\n}\n").scrollRange, 0);
    const HelpLayout layout = layOut(tall, 200, 100);
    EXPECT_EQ(layout.height, 40 * 13);
    EXPECT_EQ(layout.scrollRange, (40 * 13 - 50) / 20);
}

// The demo installation's pages: a bold title at the margin, then its paragraphs.
TEST_F(HelpLayoutTest, TheDemoPagesOpenWithTheirTitle) {
    const char* source = std::getenv("TASKORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* page : {"dispo.txt", "print.txt", "right.txt"}) {
        SCOPED_TRACE(page);
        const std::string text = test::ReadBytes(std::string(source) + "/installation/zelva/doc/" + page);
        ASSERT_FALSE(text.empty());
        const HelpLayout layout = layOut(text, 600, 400);
        ASSERT_GE(layout.lines.size(), 2u);
        EXPECT_EQ(layout.lines[0].x, 12);
        EXPECT_EQ(layout.lines[0].font.weight, 700);
        for (size_t i = 1; i < layout.lines.size(); ++i) {
            EXPECT_EQ(layout.lines[i].x, 12) << layout.lines[i].text;
            EXPECT_EQ(layout.lines[i].font.weight, 400) << layout.lines[i].text;
            EXPECT_LE(layout.lines[i].x + fakeExtent(layout.lines[i].font, layout.lines[i].text).cx, 600 - 12);
        }
    }
}

TEST_F(HelpLayoutTest, LinesInTheBandAreThoseThatOverlapIt) {
    const HelpLine line{0, 100, 20, "x", {}, kBlack};
    struct Case {
        int64_t top, bottom;
        bool in;
    } cases[] = {{0, 100, false}, {0, 101, true}, {119, 200, true}, {120, 200, false}, {105, 110, true}};
    for (const Case& c : cases) EXPECT_EQ(LineInBand(line, c.top, c.bottom), c.in) << c.top << " " << c.bottom;
}

// A page is 400 / 20 = 20 units: the scrolling keys move by it, its quarter and its eighth;
// every other key closes.
TEST_F(HelpLayoutTest, EveryKeyOfTheTable) {
    struct Case {
        uint32_t key;
        bool close;
        long position;
    } cases[] = {
        {VK_NEXT, false, 30}, {VK_PRIOR, false, -10}, {VK_DOWN, false, 15}, {VK_UP, false, 5},
        {VK_RIGHT, false, 12}, {VK_LEFT, false, 8},   {VK_HOME, false, 0},  {VK_END, false, 77},
        {VK_ESCAPE, true, 10}, {VK_RETURN, true, 10}, {VK_SPACE, true, 10}, {VK_F1, true, 10}, {'A', true, 10},
    };
    for (const Case& c : cases) {
        const HelpKeyEffect e = HelpKey(c.key, 10, 77, 400);
        EXPECT_EQ(e.close, c.close) << c.key;
        if (!c.close) {
            EXPECT_EQ(e.position, c.position) << c.key;
        }
    }
}

}  // namespace
}  // namespace taskora
