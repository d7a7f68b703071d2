// Device contexts: the state stack (SaveDC / RestoreDC), clipping, a paint kept to its
// invalid area, and text alignment.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using DrawingStateTest = PlatformTest;

// The pixels of image that differ from before, as their bounding rectangle (empty: none).
Rect changedArea(const Bitmap& before, const Bitmap& after) {
    // The rectangle starts inside out, with the left edge at the width and the right edge at 0, so
    // that the first differing pixel sets all four sides. Right and bottom are exclusive: a single
    // change at (5, 7) gives {5, 7, 6, 8}. Both pictures must have the same size, since the loops
    // follow the second one.
    Rect r{after.width(), after.height(), 0, 0};
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    // With no difference the rectangle is still inside out, and is replaced by a plain empty one.
    return r.isEmpty() ? Rect{} : r;
}

TEST_F(DrawingStateTest, RestoreBringsBackEverythingSavedAtThatDepth) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    // Depth n is set up with values that tell it apart.
    auto setUp = [&](int n) {
        dc->SelectPen(CreatePen(PS_DOT, n, RGB(n, 0, 0)));
        dc->SelectBrush(CreateSolidBrush(RGB(0, n, 0)));
        dc->SelectFont(ArialFont(10 + n));
        dc->SetTextColor(RGB(0, 0, n));
        dc->SetBkColor(RGB(n, n, 0));
        // Odd and even depths take opposite modes, so restoring a neighbouring depth by mistake
        // shows up here and in the text alignment.
        dc->SetBkMode(n % 2 ? TRANSPARENT : OPAQUE);
        // R2_BLACK is 1 and the operations run up to 16, so depths 1 to 6 give the valid and
        // distinct codes 2 to 7.
        dc->SetROP2(R2_BLACK + n);
        dc->SetTextAlign(n % 2 ? TA_CENTER | TA_BASELINE : TA_RIGHT);
        dc->SetWindowOrg(n, 2 * n);
        dc->SetViewportOrg(3 * n, n);
        dc->MoveTo(5 * n, 6 * n);
        // IntersectClipRect can only narrow, so the clip of the previous depth has to be dropped
        // first. Otherwise the new clip would be the overlap of the two, and expectDepth would
        // read back a smaller box.
        dc->SelectClipRect(nullptr);
        // The rectangle is in logical units under the origins just set. In device units it starts
        // at x = n - n + 3n = 3n and y = n - 2n + n = 0, so at depth 6 it spans 18 to 118 by 0 to
        // 100 and still lies wholly inside the window, which never trims it.
        dc->IntersectClipRect(n, n, 100 + n, 100 + n);
    };
    auto expectDepth = [&](int n) {
        SCOPED_TRACE(testing::Message() << "depth " << n);
        EXPECT_EQ(dc->pen(), CreatePen(PS_DOT, n, RGB(n, 0, 0)));
        EXPECT_EQ(dc->brush(), CreateSolidBrush(RGB(0, n, 0)));
        EXPECT_EQ(dc->font(), ArialFont(10 + n));
        EXPECT_EQ(dc->GetTextColor(), RGB(0, 0, n));
        EXPECT_EQ(dc->GetBkColor(), RGB(n, n, 0));
        EXPECT_EQ(dc->GetBkMode(), n % 2 ? TRANSPARENT : OPAQUE);
        EXPECT_EQ(dc->GetROP2(), R2_BLACK + n);
        EXPECT_EQ(dc->GetTextAlign(), n % 2 ? TA_CENTER | TA_BASELINE : TA_RIGHT);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(dc->GetWindowOrg(), (Point{n, 2 * n}));
        EXPECT_EQ(dc->GetViewportOrg(), (Point{3 * n, n}));
        EXPECT_EQ(dc->GetCurrentPosition(), (Point{5 * n, 6 * n}));
        Rect box;
        EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
        EXPECT_EQ(box, (Rect{n, n, 100 + n, 100 + n}));
    };
    for (int n = 1; n <= 4; ++n) {
        setUp(n);
        // SaveDC returns the new depth, counted from 1.
        EXPECT_EQ(dc->SaveDC(), n);
    }
    setUp(5);
    // A negative number counts back from the top of the stack. The values of setUp(5) were never
    // saved and are lost; depth 4 comes back and depths 1 to 3 remain.
    EXPECT_EQ(dc->RestoreDC(-1), 1);  // the last saved
    expectDepth(4);
    EXPECT_EQ(dc->RestoreDC(2), 1);  // drops 2 and 3 with it
    expectDepth(2);
    // Restoring depth 2 also took it off the stack, so the next save gets number 2 again.
    EXPECT_EQ(dc->SaveDC(), 2);  // depth 1 is left below
    setUp(6);
    // Depths 1 and 2 are saved at this point, so -1 would mean depth 2 and -2 means depth 1. The
    // stack is empty afterwards.
    EXPECT_EQ(dc->RestoreDC(-2), 1);
    expectDepth(1);
    // Depths never saved, or gone: nothing changes.
    for (int bad : {0, 1, 3, -1, -5}) {
        // With nothing left on the stack even -1 and 1, which are valid at other times, must fail
        // with 0 and leave the context as it was.
        EXPECT_EQ(dc->RestoreDC(bad), 0) << bad;
        expectDepth(1);
    }
}

TEST_F(DrawingStateTest, EveryKindOfDrawingKeepsToTheClip) {
    // Captured by reference in the stretched bitmap case, so it has to outlive the table.
    Bitmap sprite(4, 4, RGB(255, 0, 0));
    struct Case {
        const char* what;
        std::function<void(DeviceContext&)> draw;  // each covers the whole window
    };
    const Case cases[] = {
        {"FillRect", [](DeviceContext& d) { d.FillRect({0, 0, 300, 200}, StockBrush(BLACK_BRUSH)); }},
        {"Rectangle", [](DeviceContext& d) {
             d.SelectBrush(StockBrush(GRAY_BRUSH));
             d.Rectangle(0, 0, 300, 200);
         }},
        {"Ellipse", [](DeviceContext& d) {
             d.SelectBrush(StockBrush(DKGRAY_BRUSH));
             // The ellipse is larger than the window so that it covers the corners too: around the
             // centre (150, 100), with radii 250 and 200, the corner (0, 0) gives 0.36 + 0.25 =
             // 0.61, which is inside.
             d.Ellipse(-100, -100, 400, 300);
         }},
        {"RoundRect", [](DeviceContext& d) {
             d.SelectBrush(StockBrush(BLACK_BRUSH));
             d.RoundRect(0, 0, 300, 200, 40, 40);
         }},
        {"Polygon", [](DeviceContext& d) {
             d.SelectBrush(StockBrush(BLACK_BRUSH));
             Point p[] = {{0, 0}, {299, 0}, {299, 199}, {0, 199}};
             d.Polygon(p, 4);
         }},
        {"wide lines", [](DeviceContext& d) {
             d.SelectPen(CreatePen(PS_SOLID, 9, kBlack));
             for (int y = 0; y < 200; y += 8) {
                 d.MoveTo(0, y);
                 d.LineTo(300, y);
             }
         }},
        {"dotted lines, opaque gaps", [](DeviceContext& d) {
             d.SelectPen(CreatePen(PS_DOT, 1, kBlack));
             // The background colour fills the gaps between the dots, so both the dots and the
             // gaps are put to the test against the clip.
             d.SetBkColor(RGB(0, 0, 255));
             for (int y = 0; y < 200; ++y) {
                 d.MoveTo(0, y);
                 d.LineTo(300, y);
             }
         }},
        {"text", [](DeviceContext& d) {
             d.SelectFont(ArialFont(200, FW_HEAVY));
             d.SetBkColor(RGB(0, 0, 255));
             d.TextOut(-20, -40, "WWW");
         }},
        {"InvertRect", [](DeviceContext& d) { d.InvertRect({0, 0, 300, 200}); }},
        {"PatBlt", [](DeviceContext& d) { d.PatBlt(0, 0, 300, 200, BLACKNESS); }},
        {"stretched bitmap", [&](DeviceContext& d) { d.StretchBitmap(0, 0, 300, 200, sprite, 0, 0, 4, 4); }},
        {"pixels", [](DeviceContext& d) {
             for (int y = 0; y < 200; ++y)
                 for (int x = 0; x < 300; ++x) d.SetPixel(x, y, kBlack);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window* w = OpenWhiteWindow();
        auto dc = GetDC(w->hwnd());
        // With this origin the first clip becomes 40 to 190 by 40 to 140 on the device and the
        // second 80 to 390 by 50 to 110. Their overlap, 80 to 190 by 50 to 110, is what the checks
        // below use.
        dc->SetWindowOrg(10, 20);  // the clip is given in logical units
        EXPECT_EQ(dc->IntersectClipRect(50, 60, 200, 160), SIMPLEREGION);
        EXPECT_EQ(dc->IntersectClipRect(90, 70, 400, 130), SIMPLEREGION);
        Bitmap before = WindowImage(w->hwnd());
        // Moving the origin back lets the cases draw in window pixels. The clip stays where it was
        // on the device and does not follow the origin.
        dc->SetWindowOrg(0, 0);
        c.draw(*dc);
        Rect changed = changedArea(before, WindowImage(w->hwnd()));
        // Without this check an operation that draws nothing at all would pass.
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_GE(changed.left, 80);
        EXPECT_GE(changed.top, 50);
        EXPECT_LE(changed.right, 190);
        EXPECT_LE(changed.bottom, 110);
        DestroyWindow(w->hwnd());
    }
}

TEST_F(DrawingStateTest, ClipsNarrowToNothingAndSelectingNoneFreesTheWholeWindow) {
    Window* w = OpenWhiteWindow();
    DrawRecording& rec = StartRecording(w->hwnd());
    auto dc = GetDC(w->hwnd());
    Rect box;
    // A context that never had a clip reports the whole client area.
    EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (Rect{0, 0, 300, 200}));
    dc->FillRect({0, 0, 10, 10}, StockBrush(GRAY_BRUSH));
    EXPECT_EQ(dc->IntersectClipRect(0, 0, 50, 50), SIMPLEREGION);
    dc->FillRect({0, 0, 10, 10}, StockBrush(GRAY_BRUSH));
    // The areas 0 to 50 and 100 to 150 have nothing in common, and the second call does not
    // replace the first, so nothing is left to draw on.
    EXPECT_EQ(dc->IntersectClipRect(100, 100, 150, 150), NULLREGION);
    EXPECT_EQ(dc->GetClipBox(&box), NULLREGION);
    Bitmap before = WindowImage(w->hwnd());
    dc->FillRect({0, 0, 300, 200}, StockBrush(BLACK_BRUSH));
    EXPECT_EQ(WindowImage(w->hwnd()), before);
    Rect whole{0, 0, 300, 200};
    EXPECT_EQ(dc->SelectClipRect(&whole), SIMPLEREGION);
    // Null removes the clip altogether, which is not the same as a clip covering the window: the
    // last fill is recorded with no clip at all.
    EXPECT_EQ(dc->SelectClipRect(nullptr), SIMPLEREGION);
    dc->FillRect({0, 0, 300, 200}, StockBrush(BLACK_BRUSH));
    EXPECT_EQ(WindowImage(w->hwnd()).pixel(299, 199), kBlack);
    // The record tells what each fill asked for and what the clip let through.
    auto fills = rec.ofKind(DrawRecord::FilledRect);
    ASSERT_EQ(fills.size(), 4u);
    EXPECT_FALSE(fills[0].clip);
    EXPECT_EQ(fills[1].clip, (Rect{0, 0, 50, 50}));
    EXPECT_EQ(fills[2].rect, (Rect{0, 0, 300, 200}));
    // An absent clip means an unrestricted fill, a present but empty one a fill of which nothing
    // got through. The presence is asserted first because the next line dereferences it.
    ASSERT_TRUE(fills[2].clip);
    EXPECT_TRUE(fills[2].clip->isEmpty());
    EXPECT_FALSE(fills[3].clip);
}

// Paints its whole client black, as a window that does not look at the invalid area.
class BlackWindow : public Window {
public:
    BlackWindow() : Window(ClassNamed("Black")) {}
    void paint(DeviceContext& dc, const Rect& invalid) override {
        // The box is read before SelectClipRect below, so that it shows the clip the paint was
        // handed.
        clipKind = dc.GetClipBox(&clipBox);
        given = invalid;
        Rect whole{0, 0, 300, 200};
        dc.SelectClipRect(&whole);  // cannot reach past the paint's area
        dc.FillRect(whole, StockBrush(BLACK_BRUSH));
    }
    int clipKind = 0;
    Rect clipBox, given;
};

TEST_F(DrawingStateTest, APaintDrawsOnlyWhereTheWindowWasInvalid) {
    auto* w = new BlackWindow;
    ASSERT_EQ(w->create(nullptr, "Musta", 0, 0, 300, 200), 1);
    RunUntilIdle();
    EXPECT_EQ(WindowImage(w->hwnd()).pixel(150, 100), kBlack);
    // Whitening the window first means that a black pixel seen later can only come from the paint
    // that follows.
    GetDC(w->hwnd())->FillRect({0, 0, 300, 200}, StockBrush(WHITE_BRUSH));
    DrawRecording& rec = StartRecording(w->hwnd());
    Rect a{10, 10, 30, 30}, b{100, 50, 120, 70};
    InvalidateRect(w->hwnd(), &a, false);
    InvalidateRect(w->hwnd(), &b, false);
    UpdateWindow(w->hwnd());
    // Two areas that do not touch form a region that is no single rectangle. The box and the
    // rectangle handed to paint are the smallest one around both, from (10, 10) to (120, 70).
    EXPECT_EQ(w->clipKind, COMPLEXREGION);
    EXPECT_EQ(w->clipBox, (Rect{10, 10, 120, 70}));
    EXPECT_EQ(w->given, (Rect{10, 10, 120, 70}));
    Bitmap image = WindowImage(w->hwnd());
    struct Case {
        Point at;
        Color color;
    };
    const Case cases[] = {
        {{10, 10}, kBlack}, {{29, 29}, kBlack}, {{100, 50}, kBlack}, {{119, 69}, kBlack},
        {{30, 30}, kWhite}, {{60, 40}, kWhite},  // between the two: inside the bounding box only
        {{9, 10}, kWhite},  {{200, 150}, kWhite},
    };
    for (const Case& c : cases) EXPECT_EQ(image.pixel(c.at.x, c.at.y), c.color) << c.at.x << "," << c.at.y;
    auto fills = rec.ofKind(DrawRecord::FilledRect);
    ASSERT_EQ(fills.size(), 1u);
    // The record holds only the bounding box of the clip. That the gap between the two areas was
    // spared can be seen only in the pixels checked above.
    EXPECT_EQ(fills[0].clip, (Rect{10, 10, 120, 70}));
    // A context of its own outside the paint is not clipped.
    GetDC(w->hwnd())->FillRect({0, 0, 300, 200}, StockBrush(BLACK_BRUSH));
    EXPECT_EQ(WindowImage(w->hwnd()).pixel(200, 150), kBlack);
}

TEST_F(DrawingStateTest, TextAlignmentPlacesTheTextAroundItsPoint) {
    Window* w = OpenWhiteWindow();
    DrawRecording& rec = StartRecording(w->hwnd());
    auto dc = GetDC(w->hwnd());
    dc->SelectFont(ArialFont(24));
    // The expected places are worked out from the measured text, so they hold whatever the font's
    // exact metrics are.
    Size extent = dc->GetTextExtent("Vko 53");
    int ascent = dc->GetTextMetrics().tmAscent;
    // The ascent must lie strictly between 0 and the full height, or the baseline cases could not
    // be told from top or bottom alignment.
    ASSERT_GT(ascent, 0);
    ASSERT_LT(ascent, extent.cy);
    struct Case {
        uint32_t align;
        int left, top;  // of the text's box, for the point (100, 80)
    };
    // Centring uses whole-number division: a text 61 pixels wide would start at 100 - 30 = 70.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, 100, 80},
        {TA_RIGHT | TA_TOP, 100 - extent.cx, 80},
        {TA_CENTER | TA_TOP, 100 - extent.cx / 2, 80},
        {TA_LEFT | TA_BOTTOM, 100, 80 - extent.cy},
        {TA_CENTER | TA_BASELINE, 100 - extent.cx / 2, 80 - ascent},
        {TA_RIGHT | TA_BASELINE, 100 - extent.cx, 80 - ascent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        // Emptied for each case, so the single text found below is the one just drawn.
        rec.clear();
        dc->SetTextAlign(c.align);
        dc->TextOut(100, 80, "Vko 53");
        ASSERT_EQ(rec.ofKind(DrawRecord::Text).size(), 1u);
        EXPECT_EQ(rec.ofKind(DrawRecord::Text)[0].rect, (Rect{c.left, c.top, c.left + extent.cx, c.top + extent.cy}));
    }
    // DrawText lays out by its own format whatever the alignment.
    rec.clear();
    Rect cell{0, 0, 200, 100};
    // The context still has the right and baseline alignment of the last case, so a DrawText that
    // honoured it would not start at (0, 0).
    dc->DrawText("Vko 53", cell, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_EQ(rec.ofKind(DrawRecord::Text).at(0).rect.left, 0);
    EXPECT_EQ(rec.ofKind(DrawRecord::Text).at(0).rect.top, 0);
}

}  // namespace
}  // namespace taskora::test
