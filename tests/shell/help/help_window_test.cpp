// The help window as the user meets it: opened from a disposition's F1 or directly, its
// page drawn where the layout puts it (read back from the drawing record), scrolled by the
// keys of its table and closed by any other.
#include "shell/help/help_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/test_support.h"
#include "shell/dispo_window.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

const char* kPage =
    "document {\n"
    " fontstyle = Arial\n"
    " fontsize = 20\n"
    " fontwidth = 8\n"
    " fontweight = 700\n"
    " teksti = \"Otsikko\"\n"
    " paragraph = 2\n"
    " fontsize = 16\n"
    " fontwidth = 6\n"
    " fontweight = 400\n"
    " leftmargin = 10\n"
    " rightmargin = 10\n"
    " teksti = \"Valitse rivi nuolinäppäimillä tai hiirellä ja aja se Enterillä, välilyönnillä tai "
    "kaksoisnapsautuksella; F1 näyttää tämän sivun ja mikä tahansa muu näppäin sulkee sen.\"\n"
    "}\n";

class HelpWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        std::filesystem::create_directory(path("doc"));
    }
    HelpWindow* open(const char* file, int width = 400, int height = 300, const char* caption = "Ohje") {
        const WindowHandle h = OpenHelpDocument(m_frame->hwnd(), caption, file);
        auto* w = dynamic_cast<HelpWindow*>(WindowFromHandle(h));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        MoveWindow(h, 0, 0, width, height);
        test::RunUntilIdle();
        return w;
    }
    std::vector<DrawRecord> repaint(HelpWindow* w) {
        DrawRecording& r = test::StartRecording(w->hwnd());
        InvalidateRect(w->hwnd());
        UpdateWindow(w->hwnd());
        return r.ofKind(DrawRecord::Text);
    }
    MdiFrame* m_frame = nullptr;
};

std::string words(const std::vector<DrawRecord>& texts, size_t from = 0) {
    std::string joined;
    for (size_t i = from; i < texts.size(); ++i) joined += (joined.empty() ? "" : " ") + texts[i].text;
    std::istringstream in(joined);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST_F(HelpWindowTest, ThePageIsDrawnInItsFontsWithinItsMargins) {
    writeFile("doc/ohje.txt", kPage);
    HelpWindow* w = open("doc\\ohje.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetClassName(w->hwnd()), "MyHelp111");
    EXPECT_EQ(GetWindowText(w->hwnd()), "Ohje");
    const std::vector<DrawRecord> texts = repaint(w);
    ASSERT_GE(texts.size(), 3u) << "the paragraph wraps";
    const int clientWidth = GetClientRect(w->hwnd()).width();

    const DrawRecord& title = texts[0];
    EXPECT_EQ(title.text, "Otsikko");
    EXPECT_EQ(title.rect.left, 0);
    EXPECT_EQ(title.rect.top, 0);
    EXPECT_EQ(title.font.height, 20);
    EXPECT_EQ(title.font.width, 8);
    EXPECT_EQ(title.font.weight, 700);
    EXPECT_EQ(title.font.face, "Arial");
    EXPECT_EQ(title.color, kBlack);

    // "paragraph = 2" after the title: two of its line heights down, then line after line;
    // the margin set after the paragraph began holds from its second line.
    int y = 2 * title.rect.height();
    for (size_t i = 1; i < texts.size(); ++i) {
        const DrawRecord& line = texts[i];
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.rect.left, i == 1 ? 0 : 10);
        EXPECT_EQ(line.rect.top, y);
        EXPECT_LE(line.rect.right, clientWidth - 10);
        EXPECT_EQ(line.font.height, 16);
        EXPECT_EQ(line.font.width, 6);
        EXPECT_EQ(line.font.weight, 400);
        y += line.rect.height();
    }
    // Wrapped at blanks only: every word is there, in order.
    EXPECT_EQ(words(texts, 1), L1("Valitse rivi nuolinäppäimillä tai hiirellä ja aja se Enterillä, välilyönnillä tai "
                                  "kaksoisnapsautuksella; F1 näyttää tämän sivun ja mikä tahansa muu näppäin sulkee sen."));
    // The layout the window drew from is the one the pure function gives for its client.
    EXPECT_EQ(w->layout().lines.size(), texts.size());
}

std::string tallPage(int lines) {
    std::string page = "document {\n fontsize = 20\n";
    for (int i = 0; i < lines; ++i) page += " teksti = \"rivi " + std::to_string(i) + "\"\n paragraph = 1\n";
    return page + "}\n";
}

// The keys of the table move the page by a page, a quarter and an eighth of one (a page
// being the client height in units of 20 pixels) and to either end; only what lies in
// the visible band is drawn, shifted by the scroll.
TEST_F(HelpWindowTest, TheScrollingKeysMoveThePage) {
    writeFile("doc/pitka.txt", tallPage(200));
    HelpWindow* w = open("doc\\pitka.txt", 400, 300);
    ASSERT_NE(w, nullptr);
    repaint(w);
    const Scroller* s = w->scroller();
    ASSERT_NE(s, nullptr);
    const int clientHeight = GetClientRect(w->hwnd()).height();
    const long page = clientHeight / 20;
    const long range = w->layout().scrollRange;
    ASSERT_EQ(s->yRange(), range);
    ASSERT_GT(range, 2 * page);
    struct Case {
        uint32_t key;
        long expected;
    } cases[] = {
        {VK_NEXT, page},         {VK_NEXT, 2 * page},         {VK_UP, 2 * page - page / 4},
        {VK_DOWN, 2 * page},     {VK_LEFT, 2 * page - page / 8}, {VK_RIGHT, 2 * page},
        {VK_PRIOR, page},        {VK_PRIOR, 0},               {VK_PRIOR, 0},  // held at the top
        {VK_END, range},         {VK_NEXT, range},            {VK_HOME, 0},
    };
    for (const Case& c : cases) {
        test::SendKey(w->hwnd(), c.key);
        EXPECT_EQ(s->yPos(), c.expected) << c.key;
    }
    ASSERT_TRUE(IsWindow(w->hwnd()));

    test::SendKey(w->hwnd(), VK_NEXT);
    const std::vector<DrawRecord> texts = repaint(w);
    ASSERT_FALSE(texts.empty());
    const int64_t top = page * 20;
    for (const HelpLine& line : w->layout().lines) {
        const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const DrawRecord& r) {
            return r.text == line.text && r.rect.top == line.y - top;
        });
        EXPECT_EQ(drawn, LineInBand(line, top, top + clientHeight)) << line.text;
    }
}

TEST_F(HelpWindowTest, AnyOtherKeyClosesTheWindow) {
    writeFile("doc/ohje.txt", kPage);
    for (uint32_t key : {uint32_t(VK_ESCAPE), uint32_t(VK_RETURN), uint32_t(VK_SPACE), uint32_t('A'), uint32_t(VK_F1)}) {
        HelpWindow* w = open("doc\\ohje.txt");
        ASSERT_NE(w, nullptr);
        const WindowHandle h = w->hwnd();
        test::SendKey(h, key);
        test::RunUntilIdle();
        EXPECT_FALSE(IsWindow(h)) << key;
    }
    EXPECT_TRUE(OpenHelpPages(m_frame->hwnd()).empty());
}

TEST_F(HelpWindowTest, WithoutAFileOrCaptionTheWindowIsEmpty) {
    HelpWindow* w = open(nullptr, 400, 300, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowText(w->hwnd()), "");
    EXPECT_EQ(w->document(), nullptr);
    EXPECT_TRUE(repaint(w).empty());
    EXPECT_TRUE(std::filesystem::is_empty(path("doc")));
}

// F1 on a disposition whose help file is missing writes the default page there and shows
// its three sentences, the last ending with the file's name.
TEST_F(HelpWindowTest, F1OnADispositionWithoutItsHelpFileWritesAndShowsTheDefault) {
    loadText("dispositio {\n nimi = \"valikko\"\n docfile = \"doc\\dispo.txt\"\n"
             " kappale {\n  teksti = \"Loppu\"\n }\n}\n");
    DispoWindow* d = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, nullptr, "valikko", true);
    ASSERT_NE(d, nullptr);
    test::RunUntilIdle();
    test::SendKey(d->hwnd(), VK_F1);
    test::RunUntilIdle();
    ASSERT_EQ(OpenHelpPages(m_frame->hwnd()), (std::vector<std::string>{"Help|doc\\dispo.txt"}));
    EXPECT_NE(readFile("doc/dispo.txt").find("Apua-tiedoston nimi on doc\\dispo.txt"), std::string::npos);
    auto* w = dynamic_cast<HelpWindow*>(WindowFromHandle(m_frame->activeChild()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->source(), HelpSource::kWrittenDefault);
    // At the frame's top left, over three quarters of its client area.
    const Rect placed = GetWindowRect(w->hwnd()), frame = GetClientRect(m_frame->hwnd());
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.width(), frame.width() * 3 / 4);
    EXPECT_EQ(placed.height(), frame.height() * 3 / 4);
    const std::vector<DrawRecord> texts = repaint(w);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(words(texts), L1("Valitettavasti tähän kohtaan ei ole vielä laitettu APUA-tekstiä "
                               "Apua-tiedoston nimi on doc\\dispo.txt"));
    EXPECT_EQ(texts[0].font.height, 20) << "the later of fontsize and fontheight";
    EXPECT_EQ(texts[0].font.width, 15);
    // Keys now reach the help window, and a key closes it.
    test::SendKey(w->hwnd(), VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_TRUE(OpenHelpPages(m_frame->hwnd()).empty());
    EXPECT_TRUE(IsWindow(d->hwnd()));
}

}  // namespace
}  // namespace taskora
