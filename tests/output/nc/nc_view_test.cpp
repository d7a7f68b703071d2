/*
 * Checks the geometry of the hole map without a window: fitting the view to a program, measuring
 * the plate, walking the blocks to positions, laying out strokes, zooming and the info line.
 * Programs come from metric drill text, so coordinates in the text are the world coordinates
 * expected. Modes 1 and 4 differ in the vertical direction: mode 1 counts up from the bottom edge,
 * mode 4 down from the top.
 */
#include "output/nc/nc_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/nc/drill_file.h"
#include "output/nc/nc_program.h"
#include "tests/output/survey/map_stroke_printer.h"

namespace taskora {

namespace {

class NcViewTest : public testing::Test {
protected:
    void TearDown() override { m_program = ReleaseNcProgram(m_program); }
    void load(const std::string& text) {
        // The former program is released first, so a test may load one text after another.
        m_program = ReleaseNcProgram(m_program);
        NcProgramBuilder builder;
        ParseDrillText(builder, text.data(), text.size(), kDrillMetric);
        m_program = builder.program();
    }
    Node* m_program = nullptr;
};

TEST_F(NcViewTest, RefitAndPlateSize) {
    struct Case {
        const char* text;
        ViewBounds expected;
        double plateWidth, plateHeight;
    };
    // The margin is a tenth of each extent: 0..100 becomes -10..110 and 0..50 becomes -5..55. An
    // extent of zero gets 100 on both sides instead, so Y7 alone gives -93..107 while X from -5 to
    // 15 gives -7..17. Blocks without coordinates, such as T1, do not pull 0 into the range.
    const Case cases[] = {
        {"X0Y0\nX100Y50\n", {-10, 110, -5, 55}, 100, 50},
        {"T1\nX20Y30\n", {-80, 120, -70, 130}, 0, 0},   // one hole: +-100
        {"X-5\nY7\nX15\n", {-7, 17, -93, 107}, 20, 0},  // X and Y from separate blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load(c.text);
        NcView view;
        EXPECT_EQ(refitNcView(view, m_program), 1);
        EXPECT_DOUBLE_EQ(view.bounds.hMin, c.expected.hMin);
        EXPECT_DOUBLE_EQ(view.bounds.hMax, c.expected.hMax);
        EXPECT_DOUBLE_EQ(view.bounds.vMin, c.expected.vMin);
        EXPECT_DOUBLE_EQ(view.bounds.vMax, c.expected.vMax);
        // The view already fits this program, so the second call reports 0.
        EXPECT_EQ(refitNcView(view, m_program), 0);
        measureNcPlate(view, m_program);
        EXPECT_DOUBLE_EQ(view.plateWidth, c.plateWidth);
        EXPECT_DOUBLE_EQ(view.plateHeight, c.plateHeight);
    }
    NcView empty;
    EXPECT_EQ(refitNcView(empty, nullptr), 0);
    EXPECT_EQ(empty.bounds, ViewBounds{});
}

TEST_F(NcViewTest, BlockWalkKeepsTheLastPosition) {
    load("M48\nX10Y20\nT2\nX30\nY40D1\nX10X50Y5Y60\nX200\n");
    NcView view;
    view.bounds = {0, 100, 0, 100, 1, 1};
    std::vector<NcHole> holes = walkNcBlocks(view, m_program, 100);
    struct Expected {
        double x, y;
        bool drill, inside;
    };
    // There is one entry for each block, with or without coordinates. T2 repeats (10, 20), X30
    // changes x only, and of X10X50Y5Y60 the last values count. The drill flag holds for its own
    // block: Y40D1 has it, the next block does not.
    const std::vector<Expected> expected = {{0, 0, false, false},   {10, 20, false, true}, {10, 20, false, true},
                                            {30, 20, false, true},  {30, 40, true, true},  {50, 60, false, true},
                                            {200, 60, false, false}};
    ASSERT_EQ(holes.size(), expected.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(holes[i].x, expected[i].x);
        EXPECT_EQ(holes[i].y, expected[i].y);
        EXPECT_EQ(holes[i].drill, expected[i].drill);
        EXPECT_EQ(holes[i].inside, expected[i].inside);
    }
}

TEST_F(NcViewTest, OriginMarkAndHolesInBothModes) {
    load("X10Y20\n");
    struct Case {
        int mode;
        std::vector<MapStroke> strokes;
    };
    // At one pixel a unit the origin is at 50 + 0.5. Mode 4 cuts this to 50; mode 1 takes 100 -
    // 50.5 = 49.5 and gets 49. Likewise Y20 falls on 70 or 29.
    const Case cases[] = {
        {1,
         {{false, {50, 49}}, {true, {60, 49}}, {false, {50, 49}}, {true, {50, 39}},
          {false, {58, 29}}, {true, {60, 27}}, {true, {62, 29}}, {true, {60, 31}}, {true, {58, 29}}}},
        {4,
         {{false, {50, 50}}, {true, {60, 50}}, {false, {50, 50}}, {true, {50, 60}},
          {false, {58, 70}}, {true, {60, 68}}, {true, {62, 70}}, {true, {60, 72}}, {true, {58, 70}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        NcView view;
        view.mode = c.mode;
        view.bounds = {-50, 50, -50, 50};
        EXPECT_EQ(layoutNcProgram(view, m_program, 100, 100), c.strokes);
    }
}

TEST(NcView, ZoomAndInfoLineFollowTheMode) {
    for (int mode : {1, 4}) {
        SCOPED_TRACE(mode);
        NcView view;
        view.mode = mode;
        view.bounds = {0, 100, 0, 100, 1, 1};
        view.plateWidth = 123.4;
        view.plateHeight = 56.7;
        char text[256];
        FormatNcInfoText(text, sizeof text, view, {10, 30}, 100);
        // The text names the vertical position x and the horizontal one y, and gives the plate's
        // height before its width. Pixel 30 from the top is 100 - 30 = 70 in mode 1.
        EXPECT_STREQ(text, mode == 1 ? "(x 70.0 y 10.0) levy (57,123)" : "(x 30.0 y 10.0) levy (57,123)");
        zoomInNcView(view, {10, 20, 30, 60}, 100, 100);
        EXPECT_DOUBLE_EQ(view.bounds.hMin, 10);
        EXPECT_DOUBLE_EQ(view.bounds.hMax, 30);
        // In mode 1 the band from 20 to 60 is turned over: 100 - 60 = 40 and 100 - 20 = 80.
        EXPECT_DOUBLE_EQ(view.bounds.vMin, mode == 1 ? 40 : 20);
        EXPECT_DOUBLE_EQ(view.bounds.vMax, mode == 1 ? 80 : 60);
    }
    NcView huge;
    huge.plateWidth = 1e300;
    huge.plateHeight = -1e300;
    huge.bounds = {0, 1, 0, 1, 1e-300, 1e-300};
    char guarded[300];
    std::memset(guarded, 'G', sizeof guarded);
    // The line is cut to 255 characters and the end mark; the bytes past 256 show that nothing is
    // written beyond the stated size.
    EXPECT_EQ(FormatNcInfoText(guarded, 256, huge, {1000, 1000}, 100), 255);
    for (size_t i = 256; i < sizeof guarded; ++i) ASSERT_EQ(guarded[i], 'G');
}

}  // namespace
}  // namespace taskora
