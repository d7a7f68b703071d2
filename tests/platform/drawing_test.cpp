// Device contexts: raster operations, pens, fonts and text, block transfers and the
// recording of what was drawn.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using DrawingTest = PlatformTest;

// A picture with some of everything, so that raster operations meet varied pixels.
void drawSomething(DeviceContext& dc) {
    // Besides the picture, this leaves its font, red pen, transparent background mode and pen
    // position selected in the context; callers that draw on must set what they need.
    dc.FillRect({0, 0, 120, 80}, CreateSolidBrush(RGB(10, 200, 30)));
    dc.SelectFont(ArialFont(20, FW_BOLD));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, "Abc");
    dc.SelectPen(CreatePen(PS_SOLID, 1, RGB(200, 0, 0)));
    dc.MoveTo(0, 70);
    dc.LineTo(119, 10);
}

TEST_F(DrawingTest, XorAndInvertTwiceRestoreTheImage) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    drawSomething(*dc);
    // Every case is compared with this one picture, which works because each case that passes
    // leaves the window as it found it.
    Bitmap before = WindowImage(w->hwnd());
    struct Case {
        const char* what;
        std::function<void(DeviceContext&)> once;
    };
    const Case cases[] = {
        {"xor pen rectangle", [](DeviceContext& d) {
             // Applying the same value twice by xor gives the old one back: the green 200 xor 255
             // is 55, and 55 xor 255 is 200 again. The line crosses the rectangle, so some pixels
             // change more than once in a pass, but the second pass repeats the same changes.
             d.SetROP2(R2_XORPEN);
             d.SelectPen(CreatePen(PS_SOLID, 1, RGB(255, 255, 0)));
             d.SelectBrush(CreateSolidBrush(RGB(0, 255, 255)));
             d.Rectangle(3, 3, 100, 60);
             d.MoveTo(0, 0);
             d.LineTo(117, 77);
             // Each case puts the raster operation back to plain copying, so that it does not leak
             // into the next one.
             d.SetROP2(R2_COPYPEN);
         }},
        {"not pen (rubber band)", [](DeviceContext& d) {
             // R2_NOT inverts what is there and ignores the pen's colour, so the pen left by the
             // case before does not matter. The null brush keeps the inside out of it.
             d.SetROP2(R2_NOT);
             d.SelectBrush(StockBrush(NULL_BRUSH));
             d.Rectangle(10, 10, 90, 50);
             d.SetROP2(R2_COPYPEN);
         }},
        {"rubber band: xor, white pen, black brush", [](DeviceContext& d) {
             d.SetROP2(R2_XORPEN);
             d.SelectPen(StockPen(WHITE_PEN));
             // Black is 0, and xor with 0 changes nothing, so despite the brush only the white
             // outline shows.
             d.SelectBrush(StockBrush(BLACK_BRUSH));
             d.Rectangle(12, 8, 110, 70);
             d.SetROP2(R2_COPYPEN);
         }},
        {"InvertRect", [](DeviceContext& d) { d.InvertRect({2, 2, 70, 40}); }},
        {"PatBlt DSTINVERT", [](DeviceContext& d) { d.PatBlt(20, 0, 50, 80, DSTINVERT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.once(*dc);
        // An operation that did nothing would also restore the image, so the first pass has to be
        // seen to change it.
        EXPECT_NE(WindowImage(w->hwnd()), before);
        c.once(*dc);
        EXPECT_EQ(WindowImage(w->hwnd()), before);
    }
}

TEST_F(DrawingTest, GreenMaskBarKeepsBlackTextBlack) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    // Large heavy letters make sure that some pixels are fully black, not just shades at an edge.
    dc->SelectFont(ArialFont(30, FW_HEAVY));
    dc->SetTextColor(kBlack);
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(10, 10, "IIII");
    Size extent = dc->GetTextExtent("IIII");
    Bitmap before = WindowImage(w->hwnd());
    // Find a pixel of the text and one of the paper inside its box.
    Point ink{-1, -1}, paper{-1, -1};
    for (int y = 10; y < 10 + extent.cy; ++y)
        for (int x = 10; x < 10 + extent.cx; ++x) {
            // The -1 marks a point not yet found, so only the first match is kept, and the
            // assertions below can tell that one was missing.
            if (before.pixel(x, y) == kBlack && ink.x < 0) ink = {x, y};
            if (before.pixel(x, y) == kWhite && paper.x < 0) paper = {x, y};
        }
    ASSERT_GE(ink.x, 0);
    ASSERT_GE(paper.x, 0);
    // R2_MASKPEN combines the brush with the picture bit by bit with AND: white and green give
    // green, while black stays 0 whatever the brush.
    dc->SetROP2(R2_MASKPEN);
    // Without an outline the brush alone decides the result.
    dc->SelectPen(StockPen(NULL_PEN));
    dc->SelectBrush(CreateSolidBrush(RGB(0, 255, 0)));
    // The bar starts 5 pixels before the text's box and ends beyond it, so it covers both sampled
    // points.
    dc->Rectangle(5, 5, 20 + extent.cx, 15 + extent.cy);
    Bitmap after = WindowImage(w->hwnd());
    EXPECT_EQ(after.pixel(ink.x, ink.y), kBlack);
    EXPECT_EQ(after.pixel(paper.x, paper.y), RGB(0, 255, 0));
}

TEST_F(DrawingTest, LinesLeaveTheirEndPixelAndDottedPensDrawDots) {
    struct Case {
        int style;
        bool gaps;
    };
    const Case cases[] = {{PS_SOLID, false}, {PS_DOT, true}, {PS_DASH, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Window* w = OpenWhiteWindow();
        auto dc = GetDC(w->hwnd());
        dc->SetBkMode(TRANSPARENT);
        dc->SelectPen(CreatePen(c.style, 1, kBlack));
        dc->MoveTo(10, 20);
        dc->LineTo(110, 20);
        Bitmap img = WindowImage(w->hwnd());
        int inked = 0, changes = 0;
        // The loop covers the 100 pixels from 10 to 109, leaving out the end point. The first has
        // no left neighbour on the line, so comparing starts at 11.
        for (int x = 10; x < 110; ++x) {
            inked += img.pixel(x, 20) == kBlack;
            if (x > 10 && img.pixel(x, 20) != img.pixel(x - 1, 20)) ++changes;
        }
        EXPECT_EQ(img.pixel(10, 20), kBlack);  // the start pixel is lit
        EXPECT_EQ(img.pixel(110, 20), kWhite);  // the end pixel is not
        EXPECT_EQ(img.pixel(60, 19), kWhite);
        if (c.gaps) {
            // The bounds are loose on purpose: they ask for several dots and several gaps without
            // fixing the pattern of either pen style.
            EXPECT_GT(changes, 4);
            EXPECT_LT(inked, 90);
            EXPECT_GT(inked, 20);
        } else {
            EXPECT_EQ(inked, 100);
        }
        DestroyWindow(w->hwnd());
    }
}

// PolyDraw draws a figure of many pieces at once, the solid one-pixel pen straight into
// the image; it must light and record exactly what the same moves and lines drawn one by
// one light and record, whatever the pen, the raster operation, the clip and the origin,
// also for lines that leave the window or have no length.
TEST_F(DrawingTest, PolyDrawDrawsAndRecordsWhatMovesAndLinesDo) {
    struct Case {
        const char* what;
        std::function<void(DeviceContext&)> setUp;
    };
    const Case cases[] = {
        {"solid pen", [](DeviceContext& d) { d.SelectPen(CreatePen(PS_SOLID, 1, RGB(200, 30, 40))); }},
        {"clipped, origin moved", [](DeviceContext& d) {
             // A pen of width 0 draws lines one pixel wide, like a width of 1.
             d.SelectPen(CreatePen(PS_SOLID, 0, RGB(0, 0, 255)));
             d.IntersectClipRect(20, 10, 150, 90);
             // The clip was set before the origin moved, so it stays at 20 to 150 by 10 to 90
             // while the lines shift 7 to the right and 5 up.
             d.SetViewportOrg(7, -5);
         }},
        {"black raster operation", [](DeviceContext& d) { d.SetROP2(R2_BLACK); }},
        {"dotted pen", [](DeviceContext& d) { d.SelectPen(CreatePen(PS_DOT, 1, RGB(0, 128, 0))); }},
        {"wide pen", [](DeviceContext& d) { d.SelectPen(CreatePen(PS_SOLID, 3, RGB(90, 90, 0))); }},
        {"xor pen", [](DeviceContext& d) { d.SetROP2(R2_XORPEN); }},
    };
    // The seed is fixed and the generator's sequence is laid down by the standard, so a failure
    // comes back with the same points on each run.
    std::mt19937 random(20261224);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Point> points;
        std::vector<uint8_t> types;
        for (int i = 0; i < 400; ++i) {
            // The points run from -20 to 219 and from -20 to 149, while the window is 200 by 130,
            // so some of the lines cross its edges on every side.
            points.push_back({int(random() % 240) - 20, int(random() % 170) - 20});
            // About a third of the points are moves. A few get type 4, which matches neither
            // branch of the loop below, so PolyDraw must pass over them without drawing or moving
            // the position.
            types.push_back(random() % 3 == 0 ? PT_MOVETO : random() % 20 == 0 ? uint8_t(4) : PT_LINETO);
            if (random() % 10 == 0) {  // a line of no length
                // After a move or a line the repeated point gives a line that starts and ends on
                // the same pixel.
                points.push_back(points.back());
                types.push_back(PT_LINETO);
            }
        }
        Window* once = OpenWhiteWindow(200, 130);
        Window* oneByOne = OpenWhiteWindow(200, 130);
        DrawRecording& onceRecord = StartRecording(once->hwnd());
        DrawRecording& oneByOneRecord = StartRecording(oneByOne->hwnd());
        auto a = GetDC(once->hwnd());
        auto b = GetDC(oneByOne->hwnd());
        // Both contexts must get the same set-up, or the comparison would say nothing about
        // PolyDraw.
        c.setUp(*a);
        c.setUp(*b);
        a->PolyDraw(points.data(), types.data(), int(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            if (types[i] == PT_MOVETO) b->MoveTo(points[i].x, points[i].y);
            else if (types[i] == PT_LINETO) b->LineTo(points[i].x, points[i].y);
        }
        // The position decides where a following line would start, so it has to agree as well as
        // the pixels.
        EXPECT_EQ(a->GetCurrentPosition(), b->GetCurrentPosition());
        EXPECT_TRUE(WindowImage(once->hwnd()) == WindowImage(oneByOne->hwnd()));
        auto lines = onceRecord.ofKind(DrawRecord::Line), expected = oneByOneRecord.ofKind(DrawRecord::Line);
        // The counts must match before the loop indexes both lists side by side.
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].from, expected[i].from) << i;
            EXPECT_EQ(lines[i].to, expected[i].to) << i;
            EXPECT_EQ(lines[i].rect, expected[i].rect) << i;
            EXPECT_EQ(lines[i].clip, expected[i].clip) << i;
        }
        // The contexts are let go before the windows they draw on are destroyed.
        a.reset();
        b.reset();
        DestroyWindow(once->hwnd());
        DestroyWindow(oneByOne->hwnd());
    }
}

TEST_F(DrawingTest, FontsMeasureTheRequestedAverageWidth) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    for (int height : {9, 12, 20, 36, 100}) {
        for (int weight : {FW_NORMAL, FW_BOLD, FW_HEAVY}) {
            SCOPED_TRACE(testing::Message() << "height " << height << " weight " << weight);
            Font f = ArialFont(height, weight);
            dc->SelectFont(f);
            TextMetrics tm = dc->GetTextMetrics();
            // The average width expected is 0.382 of the height: 7.64 pixels at height 20 and 38.2
            // at height 100. The tolerance is a tenth but at least one pixel, since small fonts
            // are rounded to whole pixels; that gives 1 and 3.82 here.
            double requested = 0.382 * height;
            EXPECT_NEAR(tm.tmAveCharWidth, requested, std::max(1.0, 0.1 * requested));
            Size letters = dc->GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
            // The string holds the 52 letters of both cases, so this checks the width really drawn
            // against the one the metrics report.
            EXPECT_NEAR(letters.cx / 52.0, requested, std::max(1.0, 0.1 * requested));
            EXPECT_NEAR(tm.tmHeight, height, std::max(1.0, 0.1 * height));
            EXPECT_GE(tm.tmInternalLeading, 0);
            EXPECT_GE(tm.tmExternalLeading, 0);
            EXPECT_EQ(letters.cy, tm.tmHeight);
        }
    }
}

TEST_F(DrawingTest, AbsurdFontSizesAreLimited) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    // Two heights lie near the limits of a 32-bit integer, where scaling could overflow, and one
    // of them is negative. Each must still give a positive height of at most 5000.
    for (int height : {2000000000, -2000000000, 100000}) {
        dc->SelectFont(ArialFont(height, FW_BOLD));
        TextMetrics tm = dc->GetTextMetrics();
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_LE(tm.tmHeight, 5000);
        // Measuring alone might not build the glyph, so one letter is drawn too. Nothing is
        // asserted about how it looks.
        dc->TextOut(0, 0, "X");
    }
}

TEST_F(DrawingTest, TextExtentsGrowWithTheText) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    dc->SelectFont(ArialFont(20));
    int previous = 0;
    // Each text extends the one before it. The escape \xe4 is a Latin-1 letter and ends before the
    // y only because y is no hex digit; a letter from a to f in that place would be read as part
    // of the escape.
    for (const char* text : {"", "i", "ii", "iiW", "iiW k\xe4ynnist\xe4"}) {
        Size s = dc->GetTextExtent(text);
        EXPECT_GE(s.cx, previous) << text;
        // The empty text has nothing to be wider than, so only the others must grow strictly.
        if (*text) {
            EXPECT_GT(s.cx, previous) << text;
        }
        previous = s.cx;
    }
}

TEST_F(DrawingTest, RecordingKeepsTextsLinesRectanglesAndInversions) {
    Window* w = OpenWhiteWindow();
    DrawRecording& rec = StartRecording(w->hwnd());
    auto dc = GetDC(w->hwnd());
    dc->SelectFont(ArialFont(18, FW_BOLD));
    dc->SetTextColor(RGB(192, 192, 192));
    dc->TextOut(25, 25, "Tuntematon");
    dc->MoveTo(12, 25);
    dc->LineTo(12, 40);
    // Records are kept in window pixels, not logical units. The rectangle from 15 to 40 is
    // therefore expected at 5 to 30 and the inversion from 35 to 50 at 25 to 40, while the text
    // and the line drawn earlier keep their places.
    dc->SetWindowOrg(0, 10);  // as a scroller does: drawing moves up by 10
    dc->Rectangle(5, 15, 50, 40);
    dc->InvertRect({25, 35, 80, 50});
    const DrawRecord* text = rec.findText("Tuntematon");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.left, 25);
    EXPECT_EQ(text->rect.top, 25);
    EXPECT_EQ(text->rect.height(), dc->GetTextMetrics().tmHeight);
    EXPECT_EQ(text->font.weight, FW_BOLD);
    EXPECT_EQ(text->color, RGB(192, 192, 192));
    auto lines = rec.ofKind(DrawRecord::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, (Point{12, 25}));
    EXPECT_EQ(lines[0].to, (Point{12, 40}));
    auto rects = rec.ofKind(DrawRecord::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (Rect{5, 5, 50, 30}));
    auto inversions = rec.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inversions.size(), 1u);
    EXPECT_EQ(inversions[0].rect, (Rect{25, 25, 80, 40}));
    // Drawn through a paint as well.
    rec.clear();
    InvalidateRect(w->hwnd());
    UpdateWindow(w->hwnd());
    EXPECT_TRUE(rec.records().empty());  // this window class draws nothing of its own
}

TEST_F(DrawingTest, WordWrappedCentredTextStaysInsideItsRectangle) {
    Window* w = OpenWhiteWindow(600, 400);
    DrawRecording& rec = StartRecording(w->hwnd());
    auto dc = GetDC(w->hwnd());
    dc->SelectFont(ArialFont(36, FW_HEAVY));
    Rect box{50, 50, 350, 200};
    dc->DrawText("FTP-LINKKI RUNNING PEMAKO OY", box, DT_WORDBREAK | DT_CENTER);
    auto texts = rec.ofKind(DrawRecord::Text);
    ASSERT_GE(texts.size(), 2u);
    std::string joined;
    int top = box.top;
    for (const auto& t : texts) {
        // The wrap swallows the space between two lines, so one is put back here. The final
        // comparison then shows that no word was lost, repeated or split.
        joined += (joined.empty() ? "" : " ") + t.text;
        EXPECT_GE(t.rect.left, box.left);
        EXPECT_LE(t.rect.right, box.right);
        // Halving an odd remainder can put a line off centre by a fraction of a pixel, which the
        // tolerance of 1 allows for.
        EXPECT_NEAR((t.rect.left + t.rect.right) / 2.0, (box.left + box.right) / 2.0, 1.0);
        // Each line must start exactly where the one above ended, with no extra space between
        // them.
        EXPECT_EQ(t.rect.top, top);
        top += t.rect.height();
        EXPECT_LE(t.rect.bottom, box.bottom);
    }
    EXPECT_EQ(joined, "FTP-LINKKI RUNNING PEMAKO OY");
    // A box too low for every line draws only those that fit.
    rec.clear();
    // There is room for one line and 5 pixels more, so the second line does not fit and must be
    // left out entirely, not drawn cut off.
    Rect low{50, 50, 350, 50 + dc->GetTextMetrics().tmHeight + 5};
    dc->DrawText("FTP-LINKKI RUNNING PEMAKO OY", low, DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(rec.ofKind(DrawRecord::Text).size(), 1u);
}

TEST_F(DrawingTest, BitmapsCopyStretchAndCombine) {
    // Marking two opposite corners on white shows up a picture that is shifted, mirrored or
    // turned.
    Bitmap source(4, 2, kWhite);
    source.setPixel(0, 0, RGB(255, 0, 0));
    source.setPixel(3, 1, RGB(0, 0, 255));
    Bitmap target(20, 10, kBlack);
    auto dc = CreateMemoryDC(target);
    ASSERT_NE(dc, nullptr);
    // Placed at (1, 1), the source pixel (3, 1) lands on (4, 2), and (5, 2) is the first column
    // beyond the copy.
    dc->DrawBitmap(1, 1, source);
    EXPECT_EQ(target.pixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(target.pixel(4, 2), RGB(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 2), kBlack);
    // Every source pixel becomes a block of 2 by 2: red fills columns 8 and 9 of rows 0 and 1,
    // blue fills columns 14 and 15 of rows 2 and 3.
    dc->StretchBitmap(8, 0, 8, 4, source, 0, 0, 4, 2);  // twice as large
    EXPECT_EQ(target.pixel(8, 0), RGB(255, 0, 0));
    EXPECT_EQ(target.pixel(9, 1), RGB(255, 0, 0));
    EXPECT_EQ(target.pixel(15, 3), RGB(0, 0, 255));
    // Relies on the plain copy made above at the same place.
    dc->DrawBitmap(1, 1, source, SRCINVERT);  // xor with itself: black
    EXPECT_EQ(target.pixel(1, 1), kBlack);
    EXPECT_EQ(target.pixel(2, 1), kBlack);
    // The inverted copy turns white into black and red into (0, 255, 255).
    dc->DrawBitmap(1, 5, source, NOTSRCCOPY);
    EXPECT_EQ(target.pixel(2, 5), kBlack);
    EXPECT_EQ(target.pixel(1, 5), RGB(0, 255, 255));
    // Between contexts: a window's picture into memory.
    Window* w = OpenWhiteWindow();
    auto wdc = GetDC(w->hwnd());
    wdc->SetPixel(3, 4, RGB(1, 2, 3));
    // The copy starts black, so the white found at (4, 4) must have come from the window.
    Bitmap copy(10, 10, kBlack);
    auto mdc = CreateMemoryDC(copy);
    mdc->BitBlt(0, 0, 10, 10, *wdc, 0, 0, SRCCOPY);
    EXPECT_EQ(copy.pixel(3, 4), RGB(1, 2, 3));
    EXPECT_EQ(copy.pixel(4, 4), kWhite);
}

TEST_F(DrawingTest, HugeStretchesAndBitmapsAreHandledWithoutBlowingUp) {
    Bitmap source(2, 2, kWhite);
    source.setPixel(0, 0, RGB(255, 0, 0));  // top-left quarter red
    source.setPixel(1, 1, RGB(0, 0, 255));  // bottom-right quarter blue
    Bitmap target(40, 40, kBlack);
    auto dc = CreateMemoryDC(target);
    // Two million pixels square, placed so that its centre lies on the target.
    dc->StretchBitmap(20 - 1000000, 20 - 1000000, 2000000, 2000000, source, 0, 0, 2, 2);
    // Each source pixel covers a million pixels each way, and the seams between them fall at 20 -
    // 1000000 + 1000000 = 20. So (10, 10) lies in the red quarter, (30, 30) in the blue one and
    // (30, 10) in the white top right.
    EXPECT_EQ(target.pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(target.pixel(30, 30), RGB(0, 0, 255));
    EXPECT_EQ(target.pixel(30, 10), kWhite);
    // Partly off the device: only the visible part lands, in the right place.
    dc->FillRect({0, 0, 40, 40}, StockBrush(BLACK_BRUSH));
    // Each source pixel covers 20 pixels here, so the seam falls at -10 + 20 = 10 and the picture
    // ends before 30. Stretching only the visible part from the start of the source would move the
    // seam.
    dc->StretchBitmap(-10, -10, 40, 40, source, 0, 0, 2, 2);
    EXPECT_EQ(target.pixel(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(target.pixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(target.pixel(29, 29), RGB(0, 0, 255));
    EXPECT_EQ(target.pixel(30, 30), kBlack);
    // These sides multiply to 4294836225 pixels, more than a signed 32-bit integer holds, so the
    // size must be refused before anything is allocated by an overflowed product.
    EXPECT_TRUE(Bitmap(65535, 65535).isEmpty());  // a broken file's header
    EXPECT_TRUE(Bitmap(-1, 10).isEmpty());
    Bitmap empty;
    // With no pixels to draw on the caller gets null instead of a context, and so has to check for
    // it.
    EXPECT_EQ(CreateMemoryDC(empty), nullptr);
}

TEST_F(DrawingTest, DeviceCapabilitiesOfTheFixedScreen) {
    Window* w = OpenWhiteWindow();
    auto dc = GetDC(w->hwnd());
    EXPECT_EQ(dc->GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 1024);
    EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 768);
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    // The width in millimetres agrees with the resolution: 1024 / 96 inches of 25.4 mm make 270.9,
    // rounded to 271.
    EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), 271);
    EXPECT_GT(dc->GetDeviceCaps(NUMCOLORS), 2);
    // The scale comes from the horizontal size alone and is about 3.78 pixels to the millimetre.
    EXPECT_NEAR(PixelsPerMillimetre(), 1024.0 / 271, 1e-9);
}

}  // namespace
}  // namespace taskora::test
