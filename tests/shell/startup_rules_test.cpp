/*
 * Checks two pure calculations behind the start: the timer setting turned into milliseconds, and
 * the logo's corners worked out from an origin, a cell size and a level. The expected values are
 * written out as numbers. No window or platform is set up for them.
 */
#include <gtest/gtest.h>

#include "shell/logo_geometry.h"
#include "shell/timer_period.h"

namespace taskora {
namespace {

// Results stay within 100 to 65535 and fractions are cut, so 0.2345 gives 234. Text without a
// finite number gives the default 1000, while "2,5" is read up to the comma and gives 2000.
TEST(TimerPeriod, SecondsBecomeClampedMilliseconds) {
    struct Case {
        const char* setting;
        uint32_t ms;
    } cases[] = {
        {nullptr, 1000}, {"2", 2000},     {"0.05", 100},   {"0.1", 100},   {"1.5", 1500},
        {"0.2345", 234}, {"65.535", 65535}, {"65.536", 65535}, {"1000", 65535}, {"1e9", 65535},
        {"-5", 100},     {"0", 100},      {"", 1000},      {"abc", 1000},  {"nan", 1000},
        {"inf", 1000},   {" 3", 3000},    {"2,5", 2000},
    };
    for (const Case& c : cases) EXPECT_EQ(TimerPeriodMs(c.setting), c.ms) << (c.setting ? c.setting : "(none)");
}

TEST(Logo, ShapesFollowTheTwelveCellGrid) {
    const LogoShapes level0 = LogoAt(0, {20, 20}, {8, 8});
    EXPECT_EQ(level0.cyanTriangle[0], (Point{20, 20}));
    EXPECT_EQ(level0.cyanTriangle[1], (Point{116, 20}));
    EXPECT_EQ(level0.cyanTriangle[2], (Point{20, 116}));
    EXPECT_EQ(level0.blueTriangle[0], (Point{116, 116}));
    EXPECT_EQ(level0.blueTriangle[1], (Point{20, 116}));
    EXPECT_EQ(level0.blueTriangle[2], (Point{116, 20}));
    EXPECT_EQ(level0.magentaSquare, (Rect{28, 28, 108, 108}));

    // Level 2 starts four cells further in: 20 + 4 * 8 = 52.
    const LogoShapes level2 = LogoAt(2, {20, 20}, {8, 8});
    EXPECT_EQ(level2.cyanTriangle[0], (Point{52, 52}));
    EXPECT_EQ(level2.cyanTriangle[1], (Point{84, 52}));
    EXPECT_EQ(level2.magentaSquare, (Rect{60, 60, 76, 76}));
}

TEST(Logo, BigLogoIsCentredWithItsTextRectangle) {
    const BigLogo logo = BigLogoOn({1024, 768});
    EXPECT_EQ(logo.cell, (Size{62, 41}));  // (1024-272)/12, (768-272)/12
    // Half of what twelve cells leave over: (1024 - 12 * 62) / 2 = 140 and (768 - 12 * 41) / 2 =
    // 138. The text rectangle lies one cell inside.
    EXPECT_EQ(logo.origin, (Point{140, 138}));
    EXPECT_EQ(logo.textRect, (Rect{202, 179, 822, 589}));
    // Smaller than the 272 pixel margin, so the cell stops at 0 instead of going negative.
    const BigLogo tiny = BigLogoOn({200, 100});
    EXPECT_EQ(tiny.cell, (Size{0, 0}));
}

}  // namespace
}  // namespace taskora
