/*
 * Drives the hole map window through messages and checks what it draws and how its view changes. A
 * test puts a program into App().NcProgram, opens the window, and then repaints it or sends mouse
 * and key messages, reading the result from a draw recording and from view(). Painting comes
 * before dragging, because a window that has painted no program takes no rubber band. Expected
 * pixels and bounds are computed here from the view's bounds and the client size, apart from the
 * window's own drawing code.
 */
#include "output/nc/nc_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "output/nc/nc_program.h"
#include "output/output_functions.h"
#include "output/survey/survey_points.h"
#include "platform/messages.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

struct Hole {
    double x, y;
};

class NcWindowTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        test::StartTestPlatform();
        ResetAppContext();
    }
    void TearDown() override {
        // A test may have closed its window already, leaving m_window stale, hence the check. The
        // window goes before the program it shows, and the idle run lets the closing finish while
        // the context still stands.
        if (IsWindow(m_window)) DestroyWindow(m_window);
        test::RunUntilIdle();
        ClearNcProgram();
        ResetAppContext();
        test::Reset();
        ScratchDirTest::TearDown();
    }
    // The program of the holes, one block each ("X.. Y.."), drill words on the odd ones.
    void program(const std::vector<Hole>& holes) {
        // Clears the program of the round before, whose pointer would otherwise be overwritten. Of
        // three holes, the second, at index 1, gets the D word.
        ClearNcProgram();
        NcProgramBuilder builder;
        for (size_t i = 0; i < holes.size(); ++i) {
            builder.addWord('X', holes[i].x);
            builder.addWord('Y', holes[i].y);
            if (i % 2) builder.addWord('D', 1);
            builder.endBlock();
        }
        App().NcProgram = builder.program();
    }
    NcWindow& open(int mode) {
        m_window = OpenNcWindow(kNoWindow, "NC-ohjelma", mode);
        // An EXPECT and not an ASSERT, since a fatal check returns without a value and this
        // function must return a reference. That reference is good only until the window is
        // destroyed.
        EXPECT_NE(m_window, kNoWindow);
        App().NcWindowHandle = m_window;
        test::RunUntilIdle();
        return *static_cast<NcWindow*>(WindowFromHandle(m_window));
    }
    DrawRecording& repaint() {
        // Recording begins before the window is marked for painting, so it holds this paint and
        // nothing earlier. UpdateWindow paints at once, without waiting for the message loop.
        DrawRecording& recording = test::StartRecording(m_window);
        InvalidateRect(m_window);
        UpdateWindow(m_window);
        return recording;
    }
    Rect client() const { return GetClientRect(m_window); }
    void mouse(uint32_t message, Point at, uintptr_t keys) { SendMessage(m_window, message, keys, MAKELPARAM(at.x, at.y)); }
    void drag(bool left, Point from, Point to) {
        // The held button goes along with the press and the moves, while the release is sent with
        // no button down.
        const uintptr_t held = left ? MK_LBUTTON : MK_RBUTTON;
        mouse(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, from, held);
        mouse(WM_MOUSEMOVE, {(from.x + to.x) / 2, (from.y + to.y) / 2}, held);
        mouse(WM_MOUSEMOVE, to, held);
        mouse(left ? WM_LBUTTONUP : WM_RBUTTONUP, to, 0);
    }
    // Where a world position lands, computed here from the view as the user sees it.
    Point pixel(const NcView& v, double x, double y) const {
        const ViewBounds& b = v.bounds;
        const double h = client().bottom;
        // The half for rounding is added before the flip. With h = 100, an offset of 50 becomes
        // 50.5: mode 4 cuts it to 50, the other mode takes 100 - 50.5 = 49.5 and gets 49. Flipping
        // first and rounding after would be one pixel off.
        const double offset = (y - b.vMin) * h / (b.vMax - b.vMin) + 0.5;
        return {int((x - b.hMin) * client().right / (b.hMax - b.hMin) + 0.5), int(v.mode == 4 ? offset : h - offset)};
    }
    static std::vector<std::pair<Point, Point>> lines(const DrawRecording& r) {
        std::vector<std::pair<Point, Point>> out;
        for (const DrawRecord& line : r.ofKind(DrawRecord::Line)) out.push_back({line.from, line.to});
        return out;
    }
    static std::vector<std::pair<Point, Point>> diamond(Point c) {
        // The strokes run from the left corner over the top, right and bottom back to the left;
        // the order counts, since the lists are compared element by element.
        return {{{c.x - 2, c.y}, {c.x, c.y - 2}},
                {{c.x, c.y - 2}, {c.x + 2, c.y}},
                {{c.x + 2, c.y}, {c.x, c.y + 2}},
                {{c.x, c.y + 2}, {c.x - 2, c.y}}};
    }

    WindowHandle m_window = kNoWindow;
};

TEST_F(NcWindowTest, TheOriginMarkAndADiamondPerBlockLieWhereTheModePutsThem) {
    struct Case {
        int mode;
        int markDy;  // the origin mark's second line: up in mode 1, down in mode 4
    } cases[] = {{1, -10}, {4, 10}};
    const std::vector<Hole> holes = {{10, 20}, {-30, 40}, {0, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        program(holes);
        NcWindow& w = open(c.mode);
        // Fitted to the holes with a tenth of each extent around them.
        EXPECT_DOUBLE_EQ(w.view().bounds.hMin, -34);
        // The holes span -30..10 and 20..40, so the margins are 4 and 2: -34..14 and 18..42. The
        // origin lies outside the vertical range, and its mark is expected all the same.
        EXPECT_DOUBLE_EQ(w.view().bounds.hMax, 14);
        EXPECT_DOUBLE_EQ(w.view().bounds.vMin, 18);
        EXPECT_DOUBLE_EQ(w.view().bounds.vMax, 42);
        const auto drawn = lines(repaint());
        const Point origin = pixel(w.view(), 0, 0);
        std::vector<std::pair<Point, Point>> expected = {{origin, {origin.x + 10, origin.y}},
                                                         {origin, {origin.x, origin.y + c.markDy}}};
        // The mark comes first, then the blocks in program order. The second hole carries a drill
        // word and still gets the same diamond.
        for (const Hole& h : holes)
            for (const auto& stroke : diamond(pixel(w.view(), h.x, h.y))) expected.push_back(stroke);
        EXPECT_EQ(drawn, expected);
        EXPECT_TRUE(w.view().painted);
        EXPECT_DOUBLE_EQ(w.view().plateWidth, 40);
        EXPECT_DOUBLE_EQ(w.view().plateHeight, 20);
        // Each round opens a window of its own, so the last one is closed before the program is
        // replaced.
        DestroyWindow(m_window);
        test::RunUntilIdle();
    }
}

TEST_F(NcWindowTest, WithoutAProgramTheWindowSaysEmptyAndTakesNoRubberBand) {
    NcWindow& w = open(1);
    DrawRecording& r = repaint();
    const DrawRecord* empty = r.findText("Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->rect.left, 0);
    EXPECT_EQ(empty->rect.top, 0);
    EXPECT_TRUE(r.ofKind(DrawRecord::Line).empty());
    mouse(WM_LBUTTONDOWN, {10, 10}, MK_LBUTTON);
    EXPECT_FALSE(w.view().dragging) << "nothing painted: nothing to zoom";
    // A program read later arrives through the notice and is drawn.
    program({{1, 1}, {5, 5}});
    SendMessage(m_window, kDataChangedMessage);
    // The origin mark alone is two lines, so more than two means the holes are drawn too.
    EXPECT_GT(lines(repaint()).size(), 2u);
}

TEST_F(NcWindowTest, TheInfoLineNamesTheMousePositionAndThePlateAndErasesTheLastOne) {
    struct Case {
        int mode;
        std::vector<Hole> holes;
        Point at;
    } cases[] = {
        {1, {{0, 0}, {100, 50}}, {0, 0}},
        {4, {{0, 0}, {100, 50}}, {0, 0}},
        {4, {{-20, 10}, {30, 60}}, {200, 150}},
        // Coordinates far beyond any plate still make a line that fits its buffer.
        {1, {{-1e300, -1e300}, {1e300, 1e300}}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        program(c.holes);
        NcWindow& w = open(c.mode);
        repaint();
        DrawRecording& r = test::StartRecording(m_window);
        mouse(WM_MOUSEMOVE, c.at, 0);
        // The second move to the same place makes the window replace its line, which gives the
        // three texts checked below.
        mouse(WM_MOUSEMOVE, c.at, 0);
        const ViewBounds& b = w.view().bounds;
        // A pixel is turned back into a world position by dividing by the scale and adding the
        // lower bound; mode 1 first measures the height from the bottom edge.
        const double h = c.at.x / b.hScale + b.hMin;
        const double v = c.mode == 4 ? c.at.y / b.vScale + b.vMin : (client().bottom - c.at.y) / b.vScale + b.vMin;
        char expected[512];
        // The vertical position is printed as x and the horizontal one as y, and the plate's
        // height comes before its width.
        std::snprintf(expected, sizeof expected, "(x %.1f y %.1f) levy (%.0f,%.0f)", v, h, w.view().plateHeight,
                      w.view().plateWidth);
        // The window's line holds 255 characters at most. With coordinates of 1e300 the first
        // number alone has 301 digits, so the line ends inside it, and the expected text is cut at
        // the same place.
        const std::string text = std::string(expected).substr(0, 255);
        const auto texts = r.ofKind(DrawRecord::Text);
        ASSERT_EQ(texts.size(), 3u) << "drawn, erased in white, drawn again";
        EXPECT_EQ(texts[0].text, text);
        EXPECT_EQ(texts[0].color, kBlack);
        EXPECT_EQ(texts[1].text, text);
        EXPECT_EQ(texts[1].color, kWhite);
        EXPECT_EQ(texts[2].color, kBlack);
        EXPECT_LE(std::strlen(w.view().infoText), 255u);
        DestroyWindow(m_window);
        test::RunUntilIdle();
    }
}

TEST_F(NcWindowTest, RubberBandsZoomInAndOutInEitherMode) {
    struct Case {
        int mode;
        bool left;
        Point from, to;
        bool changes = true;
    } cases[] = {
        {1, true, {120, 90}, {40, 30}},
        {4, true, {40, 30}, {120, 90}},
        {1, false, {40, 30}, {120, 90}},
        {4, false, {40, 30}, {120, 90}},
        {1, false, {40, 30}, {42, 32}, false},  // two pixels: changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.left ? " in" : " out"));
        program({{0, 0}, {100, 50}});
        NcWindow& w = open(c.mode);
        repaint();
        const ViewBounds old = w.view().bounds;
        const double W = client().right, H = client().bottom;
        DrawRecording& r = test::StartRecording(m_window);
        drag(c.left, c.from, c.to);
        // Every band is drawn with the XOR pen and drawn again to go.
        const auto bands = r.ofKind(DrawRecord::Rectangle);
        // The drag is a press, two moves and a release; six rectangles are three bands, each drawn
        // and erased.
        ASSERT_EQ(bands.size(), 6u);
        for (const DrawRecord& band : bands) EXPECT_EQ(band.rop, R2_XORPEN);
        // The band's corners in order, whichever way it was dragged: the first case runs from the
        // lower right to the upper left and must give the same rectangle.
        const double left = 40, top = 30, right = c.changes ? 120 : 42, bottom = c.changes ? 90 : 32;
        ViewBounds want = old;
        if (c.left) {
            // Both edges measured from the old bounds.
            want.hMin = old.hMin + left / old.hScale;
            want.hMax = old.hMin + right / old.hScale;
            // Mode 1 measures from the bottom edge, so the lower side of the band gives the
            // smaller value.
            want.vMin = old.vMin + (c.mode == 1 ? H - bottom : top) / old.vScale;
            want.vMax = old.vMin + (c.mode == 1 ? H - top : bottom) / old.vScale;
        } else if (c.changes) {
            // Zooming out shrinks the former view into the band. Were the window 400 pixels wide,
            // the 80-pixel band would make the new scale a fifth of the old one and the view five
            // times as wide. The old left bound then lies at pixel 40, which is why left / hs is
            // taken off it.
            const double hs = (right - left) / W * old.hScale, vs = (bottom - top) / H * old.vScale;
            want.hMin = old.hMin - left / hs;
            want.hMax = W / hs + want.hMin;
            want.vMin = old.vMin - top / vs;
            want.vMax = H / vs + want.vMin;
        }
        EXPECT_NEAR(w.view().bounds.hMin, want.hMin, 1e-9);
        EXPECT_NEAR(w.view().bounds.hMax, want.hMax, 1e-9);
        EXPECT_NEAR(w.view().bounds.vMin, want.vMin, 1e-9);
        EXPECT_NEAR(w.view().bounds.vMax, want.vMax, 1e-9);
        EXPECT_FALSE(w.view().dragging);
        EXPECT_FALSE(w.view().painted) << "until the repaint";
        DestroyWindow(m_window);
        test::RunUntilIdle();
    }
}

TEST_F(NcWindowTest, KeysRefitCloseOrDoNothing) {
    struct Case {
        uint32_t key;
        bool refits;
        bool closes;
    } cases[] = {
        {VK_PRIOR, true, false}, {VK_NEXT, true, false}, {VK_END, true, false},   {VK_HOME, true, false},
        {VK_LEFT, true, false},  {VK_UP, true, false},   {VK_RIGHT, true, false}, {VK_DOWN, true, false},
        {VK_DELETE, true, false}, {VK_INSERT, false, false}, {VK_ESCAPE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        program({{0, 0}, {100, 50}});
        NcWindow& w = open(4);
        repaint();
        // A copy and not a reference, since the view's own bounds change with the drag.
        const ViewBounds fitted = w.view().bounds;
        drag(true, {40, 30}, {120, 90});
        ASSERT_FALSE(w.view().bounds == fitted);
        // The zoom has cleared the painted flag, and without a new paint the press below would
        // start no drag.
        repaint();
        // A key in the middle of a drag ends it (the band is erased).
        mouse(WM_LBUTTONDOWN, {10, 10}, MK_LBUTTON);
        test::SendKey(m_window, c.key);
        test::RunUntilIdle();
        if (c.closes) {
            EXPECT_FALSE(IsWindow(m_window));
            // The window is gone, so w must not be used any more.
            continue;
        }
        EXPECT_FALSE(w.view().dragging);
        // Zooming in moved both hMin and vMax, so they match the fitted values only after a refit.
        // Insert leaves the zoomed bounds, yet it ends the drag as the refitting keys do.
        EXPECT_EQ(w.view().bounds.hMin == fitted.hMin && w.view().bounds.vMax == fitted.vMax, c.refits);
        DestroyWindow(m_window);
        test::RunUntilIdle();
    }
}

TEST_F(NcWindowTest, TheOutputPartOpensTheWindowForTheShell) {
    RegisterOutputFunctions();
    ASSERT_NE(ShellHooks().ncWindow, nullptr);
    m_window = ShellHooks().ncWindow(kNoWindow, "NC-ohjelma", 4);
    ASSERT_TRUE(IsWindow(m_window));
    EXPECT_EQ(GetWindowText(m_window), "NC-ohjelma");
    EXPECT_EQ(static_cast<NcWindow*>(WindowFromHandle(m_window))->view().mode, 4);
    // The test stores the handle itself, so finding kNoWindow afterwards shows that closing the
    // window cleared it.
    App().NcWindowHandle = m_window;
    DestroyWindow(m_window);
    test::RunUntilIdle();
    EXPECT_EQ(App().NcWindowHandle, kNoWindow) << "a closed hole map is no longer named";
}

}  // namespace
}  // namespace taskora
