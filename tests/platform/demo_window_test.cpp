// The demonstration window's image: a few pixels of every drawing operation.
#include <gtest/gtest.h>

#include "tests/platform/demo_window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using DemoWindowTest = PlatformTest;

TEST_F(DemoWindowTest, EveryOperationLandsWhereItWasDrawn) {
    // The test keeps only a plain pointer and never deletes the window itself.
    auto* demo = new DemoWindow;
    ASSERT_EQ(demo->create(nullptr, "Demo", 0, 0, 320, 280), 1);
    // Recording has to be on before the window is repainted, because the findText calls further
    // down look up texts that this paint draws.
    DrawRecording& rec = StartRecording(demo->hwnd());
    InvalidateRect(demo->hwnd());
    Bitmap img = WindowImage(demo->hwnd());
    // The picture may be smaller than the 320 by 280 asked for, but the table below samples as far
    // as x = 295 and y = 240, so 300 by 260 keeps each of its points inside.
    ASSERT_GE(img.width(), 300);
    ASSERT_GE(img.height(), 260);
    // The bitmap cases take their expected colours from the resource itself. For the fourfold
    // stretch, source pixel (7, 7) starts at 180 + 28 = 208 and 140 + 28 = 168, and the extra 1
    // samples inside its block instead of on its edge.
    Bitmap pick = LoadBitmap("BITMAP_2");
    struct Case {
        const char* what;
        Point at;
        Color expected;
    };
    const Case cases[] = {
        {"light grey brush", {20, 20}, kLightGrey},
        {"grey brush", {50, 20}, kGrey},
        {"dark grey brush", {80, 20}, kDarkGrey},
        {"black brush", {110, 20}, kBlack},
        {"rectangle outline", {10, 60}, RGB(0, 0, 255)},
        {"rectangle outline, right edge inside", {69, 60}, RGB(0, 0, 255)},
        {"rectangle right edge exclusive", {70, 60}, kWhite},
        {"rectangle inside", {40, 60}, RGB(255, 255, 0)},
        {"ellipse centre", {110, 60}, RGB(255, 0, 0)},
        {"ellipse corner outside", {81, 41}, kWhite},
        {"round rectangle centre", {180, 60}, RGB(0, 255, 0)},
        {"round rectangle corner cut", {151, 41}, kWhite},
        {"polygon inside", {250, 70}, RGB(0, 255, 255)},
        {"polygon corner outside", {222, 42}, kWhite},
        {"solid line", {100, 90}, kBlack},
        {"solid line end pixel", {280, 90}, kWhite},
        {"wide line", {100, 103}, RGB(255, 0, 255)},
        {"wide line edge", {100, 101}, RGB(255, 0, 255)},
        {"bitmap corner", {160, 140}, pick.pixel(0, 0)},
        {"bitmap inside", {167, 147}, pick.pixel(7, 7)},
        {"stretched bitmap", {180 + 4 * 7 + 1, 140 + 4 * 7 + 1}, pick.pixel(7, 7)},
        {"inverted white", {260, 150}, kBlack},
        {"left alone beside inversion", {280, 150}, kWhite},
        {"xor red on white", {260, 170}, RGB(0, 255, 255)},
        {"pixel", {295, 5}, RGB(1, 2, 3)},
        {"block copy of the light grey square", {20, 240}, kLightGrey},
        {"scrolled strip", {150, 240}, RGB(0, 128, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(img.pixel(c.at.x, c.at.y), c.expected) << c.what;
    // The dotted line has gaps, the text has ink, the opaque text its background.
    int dots = 0;
    // The scan covers 270 pixels. An unbroken line would count 270 and a missing one 0, so the two
    // bounds demand both ink and gaps without fixing the length of a dot.
    for (int x = 10; x < 280; ++x) dots += img.pixel(x, 95) == RGB(0, 0, 255);
    EXPECT_GT(dots, 60);
    EXPECT_LT(dots, 220);
    const DrawRecord* taskora = rec.findText("Taskora");
    ASSERT_NE(taskora, nullptr);
    int ink = 0;
    // The recorded box tells where to look, so the test need not know the layout. Only pure black
    // counts, and the low threshold leaves the exact glyph shapes open.
    for (int y = taskora->rect.top; y < taskora->rect.bottom; ++y)
        for (int x = taskora->rect.left; x < taskora->rect.right; ++x) ink += img.pixel(x, y) == kBlack;
    EXPECT_GT(ink, 30);
    const DrawRecord* opaque = rec.findText("tausta");
    ASSERT_NE(opaque, nullptr);
    // The corner of the box is taken as background, which only an opaque text fills with its
    // background colour.
    EXPECT_EQ(img.pixel(opaque->rect.left, opaque->rect.top), RGB(255, 255, 0));
    EXPECT_GE(rec.ofKind(DrawRecord::Text).size(), 4u);  // the wrapped text took several lines
}

TEST_F(DemoWindowTest, DrawingOutsideAPaintShowsAtOnceAndARepaintRestores) {
    auto* demo = new DemoWindow;
    ASSERT_EQ(demo->create(nullptr, "Demo", 0, 0, 320, 280), 1);
    // This picture is the reference that the final repaint must match pixel for pixel.
    Bitmap painted = WindowImage(demo->hwnd());
    {
        auto dc = GetDC(demo->hwnd());
        // The inverted area is the one the first test finds outlined from x = 10 to 69.
        dc->InvertRect({10, 40, 70, 80});  // a highlight, as a selection draws it
    }
    Bitmap highlighted = WindowImage(demo->hwnd());
    EXPECT_EQ(highlighted.pixel(40, 60), RGB(0, 0, 255));  // yellow inverted
    InvalidateRect(demo->hwnd());
    EXPECT_EQ(WindowImage(demo->hwnd()), painted);
}

TEST_F(DemoWindowTest, TheScreenCaptureShowsTheWindowWhereItStands) {
    auto* demo = new DemoWindow;
    // Standing at (100, 50), away from the screen's corner, the window has client and screen
    // coordinates that differ, so mixing them up would show.
    ASSERT_EQ(demo->create(nullptr, "Demo", 100, 50, 320, 280), 1);
    RunUntilIdle();
    Bitmap window = WindowImage(demo->hwnd());
    // The client area's origin is asked for, not assumed to be (100, 50), as a frame or caption
    // may push it further in.
    Point origin = ClientToScreen(demo->hwnd(), {0, 0});
    Bitmap screen = CaptureScreen({0, 0, 1024, 768});
    ASSERT_EQ(screen.width(), 1024);
    ASSERT_EQ(screen.height(), 768);
    for (Point p : {Point{20, 20}, Point{40, 60}, Point{110, 60}, Point{260, 150}})
        EXPECT_EQ(screen.pixel(origin.x + p.x, origin.y + p.y), window.pixel(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(screen.pixel(1000, 700), kWhite);  // the desktop
    // Clipped to the display; nothing left is nothing.
    EXPECT_EQ(CaptureScreen({-100, -100, 50, 60}).width(), 50);
    // The capture above runs from -100 to 50 and keeps columns 0 to 49, hence the width of 50.
    // This one starts at 2000, past the last column, 1023.
    EXPECT_TRUE(CaptureScreen({2000, 0, 2100, 100}).isEmpty());
}

}  // namespace
}  // namespace taskora::test
