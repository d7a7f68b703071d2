#include "forms/records/info_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/dc.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "shell/current_record.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

class InfoWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        App().CaptionSuffix = m_caption;
        m_info = OpenInfoWindow(kNoWindow);
        ASSERT_TRUE(IsWindow(m_info));
        App().InfoWindow = m_info;
        keep(m_info);
        test::RunUntilIdle();
    }
    void TearDown() override {
        GiveUpCurrentRecord();
        App().CaptionSuffix = nullptr;
        ShellTest::TearDown();
    }
    Node* record(int n) {
        Node* r = AtomsOf(FindMole(Intern("asiakas"), App().DefinitionRoot));
        for (int i = 1; r && i < n; ++i) r = r->next;
        return r;
    }
    // Whether the window repainted (after what was done) by the next idle: every paint
    // rewrites the identity line, which watching marks.
    bool repainted() {
        test::RunUntilIdle();
        return std::string(m_caption) != "?";
    }
    void watch() {
        m_recording = &test::StartRecording(m_info);
        std::snprintf(m_caption, sizeof m_caption, "?");
    }

    WindowHandle m_info = kNoWindow;
    DrawRecording* m_recording = nullptr;
    char m_caption[512] = " ";
};

// The identity code on the first line, the first name below it and the last name five
// pixels after the first name, in 16-pixel bold Arial; missing items leave their place
// empty; the identity line of the titles follows the record painted.
TEST_F(InfoWindowTest, PaintsTheCurrentRecordAndItsIdentityLine) {
    loadText("asiakas {\n henkilötunnus = \"010203-123A\"\n etunimi = \"Aino\"\n sukunimi = \"Aalto\"\n}\n"
             "asiakas {\n henkilötunnus = \"2\"\n sukunimi = \"Berg\"\n}\n");
    struct Case {
        int record;
        std::vector<std::string> texts;
        const char* suffix;
    } cases[] = {
        {1, {"010203-123A", "Aino", "Aalto"}, "  010203-123A  Aino  Aalto"},
        {2, {"2", "Berg"}, "  2    Berg"},
        {0, {}, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        if (c.record) MakeRecordCurrent(record(c.record));
        else GiveUpCurrentRecord();
        watch();
        InvalidateRect(m_info);
        test::RunUntilIdle();
        const std::vector<DrawRecord> texts = m_recording->ofKind(DrawRecord::Text);
        std::vector<std::string> drawn;
        for (const DrawRecord& t : texts) drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.texts);
        EXPECT_STREQ(App().CaptionSuffix, c.suffix);
        if (c.record != 1) continue;
        const int lineHeight = texts[1].rect.top - texts[0].rect.top;
        EXPECT_GT(lineHeight, 10);
        EXPECT_EQ(texts[0].rect.left, 0);
        EXPECT_EQ(texts[0].rect.top, 0);
        EXPECT_EQ(texts[1].rect.left, 0);
        EXPECT_EQ(texts[2].rect.left, texts[1].rect.right + 5);
        EXPECT_EQ(texts[2].rect.top, texts[1].rect.top);
        EXPECT_EQ(texts[0].font.height, 16);
        EXPECT_EQ(texts[0].font.weight, FW_BOLD);
        EXPECT_EQ(texts[0].font.face, "Arial");
    }
}

// It repaints when another record becomes current, on a left or right button press and on
// Home; other keys and the middle button leave it.
TEST_F(InfoWindowTest, RepaintsOnAChangeOfRecordTheButtonsAndHome) {
    loadText("asiakas {\n henkilötunnus = \"1\"\n}\nasiakas {\n henkilötunnus = \"2\"\n}\n");
    struct Case {
        const char* what;
        std::function<void()> act;
        bool repaints;
    } cases[] = {
        {"another record current", [&] { MakeRecordCurrent(record(2)); }, true},
        {"the same record again", [&] { MakeRecordCurrent(record(2)); }, false},
        {"left press", [&] { test::Click(m_info, {20, 20}); }, true},
        {"right press", [&] { test::Click(m_info, {20, 20}, test::Button::Right); }, true},
        {"middle press", [&] { test::Click(m_info, {20, 20}, test::Button::Middle); }, false},
        {"Home", [&] { test::SendKey(m_info, VK_HOME); }, true},
        {"End", [&] { test::SendKey(m_info, VK_END); }, false},
        {"no record current", [&] { GiveUpCurrentRecord(); }, true},
    };
    MakeRecordCurrent(record(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RunUntilIdle();
        watch();
        c.act();
        EXPECT_EQ(repainted(), c.repaints);
    }
}

TEST_F(InfoWindowTest, IsTheSmallWindowInTheCornerAndForgetsItselfWhenClosed) {
    EXPECT_EQ(GetWindowText(m_info), "Info");
    const Rect place = GetWindowRect(m_info);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 0);
    EXPECT_EQ(place.width(), 150);
    EXPECT_EQ(place.height(), 100);
    DestroyWindow(m_info);
    test::RunUntilIdle();
    EXPECT_EQ(App().InfoWindow, kNoWindow);
    InvalidateInfoWindow();  // nothing to repaint, and nothing breaks
}

}  // namespace
}  // namespace taskora
