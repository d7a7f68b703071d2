/*
 * Checks the arithmetic behind the survey map: fitting a view to points, zooming, turning points
 * into strokes, finding the point nearest a position and formatting the info line. The points form
 * a linked chain that the fixture releases. refitView sets the bounds from the chain, then
 * layoutMapPoints fills in the scales, each point's visible flag and the drawn count. Zooming in
 * needs those scales, and the nearest-point index needs the flags, so layout comes before both. A
 * point's y runs across the map and its x runs up it, while pixel rows grow downwards.
 */
#include "output/survey/survey_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/app_context.h"
#include "output/survey/job_file.h"
#include "output/survey/survey_points.h"
#include "tests/output/survey/map_stroke_printer.h"

namespace taskora {

namespace {

// y stands first because it is the horizontal value: {5, 7} lies at h 5, v 7.
struct P {
    double y, x;
    int16_t type = 0;
    int16_t line = 0;
};

// A list of points (owned by the test), in order.
Node* makePoints(const std::vector<P>& points) {
    // Appending at the tail keeps the chain in the vector's order. Tests depend on it: lines join
    // neighbours in the list, and the earliest of equally near points wins.
    Node* head = nullptr;
    Node* tail = nullptr;
    for (const P& p : points) {
        auto* point = static_cast<SurveyPoint*>(CreateNode(kTypeSurveyPoint, kTagSurveyPoint));
        point->y = p.y;
        point->x = p.x;
        point->pointType = p.type;
        point->lineFlag = p.line;
        (tail ? tail->next : head) = point;
        tail = point;
    }
    return head;
}

class SurveyViewTest : public testing::Test {
protected:
    // Runs also when an ASSERT leaves the test early, so the chain is released either way.
    void TearDown() override { m_points = ReleaseChain(m_points); }
    Node* m_points = nullptr;
};

ViewBounds bounds(double hMin, double hMax, double vMin, double vMax, double hScale = 0, double vScale = 0) {
    return {hMin, hMax, vMin, vMax, hScale, vScale};
}

TEST_F(SurveyViewTest, RefitWithMarginAndTheHundredRule) {
    struct Case {
        std::vector<P> points;
        ViewBounds expected;
    };
    // The margin is added on both sides of each axis separately. For 3 to 13 the extent is 10 and
    // the margin 1, giving 2 to 14; an axis without extent gets 100 each way instead.
    const Case cases[] = {
        {{{5, 7}}, bounds(-95, 105, -93, 107)},                         // a single point: +-100
        {{{0, 0}, {100, 50}}, bounds(-10, 110, -5, 55)},                 // 0.1 of the extent
        {{{10, 3}, {10, 13}}, bounds(-90, 110, 2, 14)},                  // no width: +-100 across
        {{{-1e9, 0}, {1e9, 0}}, bounds(-1.2e9, 1.2e9, -100, 100)},
    };
    for (const Case& c : cases) {
        // The previous case's chain must go before the pointer is overwritten, or its nodes would
        // be lost.
        m_points = ReleaseChain(m_points);
        m_points = makePoints(c.points);
        MapView view;
        EXPECT_EQ(refitView(view, m_points), 1);
        EXPECT_DOUBLE_EQ(view.bounds.hMin, c.expected.hMin);
        EXPECT_DOUBLE_EQ(view.bounds.hMax, c.expected.hMax);
        EXPECT_DOUBLE_EQ(view.bounds.vMin, c.expected.vMin);
        EXPECT_DOUBLE_EQ(view.bounds.vMax, c.expected.vMax);
        EXPECT_EQ(refitView(view, m_points), 0);  // nothing differs the second time
    }
    MapView empty;
    // Without points there is nothing to fit: the bounds keep their defaults and the result says
    // unchanged.
    EXPECT_EQ(refitView(empty, nullptr), 0);
    EXPECT_EQ(empty.bounds, ViewBounds{});
}

TEST_F(SurveyViewTest, ZoomInThenRefitGivesTheOriginalView) {
    m_points = makePoints({{100, 200}, {350, -40}, {120, 75}, {300, 310}});
    MapView view;
    refitView(view, m_points);
    ViewBounds original = view.bounds;
    // Refitting sets only the limits that matter here; layout supplies the scales by which the
    // zoom turns pixels into world units.
    layoutMapPoints(view, m_points, 400, 300);
    // The drag runs from lower right to upper left, so its corners are put in order first: {50,
    // 40, 200, 150}.
    ZoomInView(view.bounds, NormalisedRect({200, 150}, {50, 40}), 400, 300);
    EXPECT_TRUE(ViewIsValid(view.bounds));
    EXPECT_LT(view.bounds.hMax - view.bounds.hMin, original.hMax - original.hMin);
    EXPECT_EQ(refitView(view, m_points), 1);
    // Exact equality is meant: the refit computes from the points again and does not undo the
    // zoom, so no rounding may remain.
    EXPECT_EQ(view.bounds.hMin, original.hMin);
    EXPECT_EQ(view.bounds.hMax, original.hMax);
    EXPECT_EQ(view.bounds.vMin, original.vMin);
    EXPECT_EQ(view.bounds.vMax, original.vMax);
}

TEST(SurveyView, ZoomArithmetic) {
    struct Case {
        Rect rect;
        bool yDown;
        ViewBounds expected;
    };
    // With a horizontal scale of 2, pixels 10 and 30 become 5 and 15. Vertically the scale is 1
    // and the height 200, so rows 60 and 20 become 140 and 180; with yDown they are taken
    // unflipped as 20 and 60.
    const Case zoomIn[] = {
        {{10, 20, 30, 60}, false, bounds(5, 15, 140, 180)},
        {{10, 20, 30, 60}, true, bounds(5, 15, 20, 60)},
        {{40, 40, 40, 40}, false, bounds(20, 20, 160, 160)},  // a click without a drag: an empty view
    };
    for (const Case& c : zoomIn) {
        ViewBounds view = bounds(0, 100, 0, 200, 2, 1);
        ZoomInView(view, c.rect, 200, 200, c.yDown);
        EXPECT_DOUBLE_EQ(view.hMin, c.expected.hMin);
        EXPECT_DOUBLE_EQ(view.hMax, c.expected.hMax);
        EXPECT_DOUBLE_EQ(view.vMin, c.expected.vMin);
        EXPECT_DOUBLE_EQ(view.vMax, c.expected.vMax);
    }
    ViewBounds clicked = bounds(0, 100, 0, 200, 2, 1);
    ZoomInView(clicked, {40, 40, 40, 40}, 200, 200);
    // A click gives a view with no extent, and ViewIsValid is how a caller can tell.
    EXPECT_FALSE(ViewIsValid(clicked));

    struct OutCase {
        Rect rect;
        int changed;
        ViewBounds expected;
    };
    // The old view shrinks into the rectangle. Width 50 of 100 pixels doubles the extent to 200,
    // and the left edge moves out by 25 * 2, giving -50 to 150. At 3 pixels the factor is 100/3,
    // so the left edge is -10 * 100/3. Less than 3 pixels either way changes nothing.
    const OutCase zoomOut[] = {
        {{25, 25, 75, 75}, 1, bounds(-50, 150, -50, 150)},
        {{0, 0, 50, 100}, 1, bounds(0, 200, 0, 100)},
        {{10, 10, 12, 50}, 0, bounds(0, 100, 0, 100)},  // 2 pixels wide
        {{10, 10, 50, 12}, 0, bounds(0, 100, 0, 100)},  // 2 pixels high
        {{10, 10, 10, 10}, 0, bounds(0, 100, 0, 100)},
        {{10, 10, 13, 13}, 1, bounds(-1000.0 / 3, 3000, -1000.0 / 3, 3000)},
    };
    for (const OutCase& c : zoomOut) {
        ViewBounds view = bounds(0, 100, 0, 100, 1, 1);
        EXPECT_EQ(ZoomOutView(view, c.rect, 100, 100), c.changed);
        EXPECT_NEAR(view.hMin, c.expected.hMin, 1e-9);
        EXPECT_NEAR(view.hMax, c.expected.hMax, 1e-9);
        EXPECT_NEAR(view.vMin, c.expected.vMin, 1e-9);
        EXPECT_NEAR(view.vMax, c.expected.vMax, 1e-9);
    }
    EXPECT_EQ(NormalisedRect({30, 5}, {10, 40}), (Rect{10, 5, 30, 40}));
}

TEST_F(SurveyViewTest, LayoutMarksVisiblePointsAndJoinsLines) {
    m_points = makePoints({{10, 20, 0, 1}, {30, 40, 10, 1}, {200, 40, 0, 1}, {50, 50, 0, 1}, {100, 50, 0, 0}});
    MapView view;
    // The scales are left at 0 on purpose; layout must derive them, here 100 pixels over 100
    // units, checked as 1 at the end.
    view.bounds = bounds(0, 100, 0, 100);
    std::vector<MapStroke> strokes = MapStrokesOf(layoutMapPoints(view, m_points, 100, 100));
    // The first point, h 10 and v 20, is centred on pixel (10, 79). Type 0 draws a square reaching
    // 2 pixels each way; type 10 draws a plus whose strokes run from 2 before the centre to 3
    // after it.
    const std::vector<MapStroke> expected = {
        // first point: no line before it; square
        {false, {8, 77}}, {true, {12, 77}}, {true, {12, 81}}, {true, {8, 81}}, {true, {8, 77}},
        // second: line from the first, then a plus
        {false, {10, 79}}, {true, {30, 59}}, {false, {28, 59}}, {true, {33, 59}}, {false, {30, 57}}, {true, {30, 62}},
        // third is outside; the fourth is not joined across it
        {false, {48, 47}}, {true, {52, 47}}, {true, {52, 51}}, {true, {48, 51}}, {true, {48, 47}},
        // the fifth lies on the edge (y = hMax), which is outside
    };
    EXPECT_EQ(strokes, expected);
    EXPECT_EQ(view.drawnCount, 3);
    std::vector<int> visible;
    for (SurveyPoint* p = FirstSurveyPoint(m_points); p; p = NextSurveyPoint(p)) visible.push_back(p->visible);
    // The flags follow the list's order and agree with the drawn count of 3.
    EXPECT_EQ(visible, (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_DOUBLE_EQ(view.bounds.hScale, 1);
}

TEST(SurveyView, PixelsAndWorldPositions) {
    struct Case {
        double value;
        int pixel;
    };
    // Fractions are cut towards zero. Converting a double beyond the int range is undefined in
    // C++, so large values must be clamped first and NAN needs a value of its own.
    for (Case c : {Case{-2.7, -2}, Case{2.7, 2}, Case{1e300, INT_MAX}, Case{-1e300, INT_MIN}, Case{NAN, 0},
                   Case{HUGE_VAL, INT_MAX}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PixelOf(c.value), c.pixel);
    }
    ViewBounds view = bounds(0, 100, 0, 100, 1, 1);
    WorldPosition at = MapWorldPosition(view, {10, 20}, 100);
    EXPECT_DOUBLE_EQ(at.h, 10);
    EXPECT_DOUBLE_EQ(at.v, 80);
    // Rows grow downwards, so a hugely negative v lands at the largest row, not the smallest.
    EXPECT_EQ(MapPixelOf(view, 1e300, -1e300, 100), (Point{INT_MAX, INT_MAX}));
}

TEST_F(SurveyViewTest, NearestPointEqualsALinearScan) {
    // A fixed seed repeats the same points on each run, so a failing query can be found again.
    std::mt19937 random(11);
    std::vector<P> points;
    std::uniform_real_distribution<double> spread(-5000, 5000);
    std::normal_distribution<double> cluster(0, 3);
    std::uniform_int_distribution<int> grid(-20, 20);
    // Three sets strain the index differently: points spread partly beyond the view, a dense
    // cluster, and a grid of 41 * 41 = 1681 positions for 6000 points, which forces duplicates.
    for (int i = 0; i < 6000; ++i) points.push_back({spread(random), spread(random)});
    for (int i = 0; i < 6000; ++i) points.push_back({1000 + cluster(random), -2000 + cluster(random)});
    // Integer positions make many equal sums: the first in the list must win.
    for (int i = 0; i < 6000; ++i) points.push_back({double(grid(random)), double(grid(random))});
    // Neither of these two can be visible, so the index must leave them out.
    points.push_back({NAN, 1});
    points.push_back({1e9, 1e9});
    m_points = makePoints(points);
    MapView view;
    view.bounds = bounds(-4000, 4000, -4000, 4000);
    layoutMapPoints(view, m_points, 800, 800);
    NearestPointIndex index;
    index.build(m_points);
    EXPECT_EQ(index.size(), size_t(view.drawnCount));

    std::uniform_real_distribution<double> query(-6000, 6000);
    for (int i = 0; i < 3000; ++i) {
        // Every third query uses grid positions, and odd ones among them sit halfway between
        // columns: h 2.5 is equally far from 2 and 3, which tests the tie rule.
        double h = i % 3 == 0 ? double(grid(random)) + 0.5 * (i % 2) : query(random);
        double v = i % 3 == 0 ? double(grid(random)) : query(random);
        SCOPED_TRACE(testing::Message() << h << " " << v);
        // Node pointers are compared, so another point at the same distance counts as a mismatch.
        ASSERT_EQ(index.nearest(h, v), NearestVisiblePointByScan(m_points, h, v));
    }
    // These positions have no nearest point although visible ones exist, and both searches must
    // agree on that.
    for (double far : {2e8, -2e8, double(NAN), double(HUGE_VAL)}) {
        EXPECT_EQ(index.nearest(far, 0), nullptr);
        EXPECT_EQ(NearestVisiblePointByScan(m_points, far, 0), nullptr);
    }
    NearestPointIndex empty;
    empty.build(nullptr);
    EXPECT_EQ(empty.nearest(0, 0), nullptr);
}

TEST(SurveyView, InfoTextFitsItsBuffer) {
    SurveyPoint point{};
    point.pointNumber = 12;
    point.pointType = 3;
    point.x = 4;
    point.y = 3;
    point.z = 1.5;
    char text[256];
    FormatMapInfoText(text, sizeof text, 0, 0, &point, 7);
    // The distance is taken in the plane: 3 and 4 give 5.000. Counting z 1.5 as well would give
    // 5.220.
    EXPECT_STREQ(text, "(x 0.0 y 0.0) - [n 12 t 3] (x 4.000 y 3.000 z 1.500) = 5.000 t 7");
    FormatMapInfoText(text, sizeof text, 1.25, -2.5, nullptr, 7);
    // The position arguments are h then v, but the text shows v first, as x. Without a point the
    // bracketed part and the last number are left out.
    EXPECT_STREQ(text, "(x -2.5 y 1.2)");

    // Written out in full, 1e300 alone has 301 digits, more than the whole buffer.
    point.x = 1e300;
    point.y = -1e300;
    point.z = 1e308;
    char guarded[300];
    std::memset(guarded, 'G', sizeof guarded);
    // The function is told 256 of the 300 bytes. It returns the 255 characters kept, not the
    // length it would have needed, and the bytes from 256 on must still hold the guard letter.
    int length = FormatMapInfoText(guarded, 256, 1e300, -1e300, &point, INT32_MAX);
    EXPECT_EQ(length, 255);
    EXPECT_EQ(std::strlen(guarded), 255u);
    for (size_t i = 256; i < sizeof guarded; ++i) ASSERT_EQ(guarded[i], 'G');
}

}  // namespace
}  // namespace taskora
