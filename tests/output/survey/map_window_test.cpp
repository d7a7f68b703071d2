// The map window "Kartta" on the offscreen platform, read through its drawing record: the
// markers and lines where the view puts them, "Empty", the info line, rubber bands drawn
// with the XOR pen, keys, the wheel, live points reaching a map that stays named while
// other screens open, and the export of the shown points.
#include "output/survey/map_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "output/survey/survey_entries.h"
#include "output/survey/survey_points.h"
#include "platform/dc.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/test_support.h"
#include "shell/dispatcher.h"
#include "shell/dispo_window.h"
#include "shell/shell_hooks.h"
#include "tests/output/survey/map_stroke_printer.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Tests run these entries by position, so their order matters: 0 reads data\pisteet.job and brings
// up the map, 1 is "paint latta", 2 is "clean latta".
const char* kScreen =
    "dispositio {\n nimi = \"kartat\"\n"
    " kappale {\n  teksti = \"Lue\"\n  function = \"lattatiedottemp\"\n  tempfile = \"data\\pisteet.job\"\n }\n"
    " kappale {\n  teksti = \"Kartta\"\n  function = \"paint latta\"\n }\n"
    " kappale {\n  teksti = \"Tyhjenna\"\n  function = \"clean latta\"\n }\n"
    "}\n";

// Five points: a square, a line to a plus, a bow tie, one far off that breaks the chain.
const char* kJob =
    "50=10894\r\n"
    "5=1\r\n4=0\r\n37=100\r\n38=200\r\n39=1\r\n"
    "5=2\r\n4=10\r\n37=150\r\n38=260\r\n39=2\r\n90=1\r\n"
    "5=3\r\n4=3\r\n37=120\r\n38=300\r\n39=3\r\n90=1\r\n"
    "5=4\r\n4=1\r\n37=180\r\n38=220\r\n39=4\r\n";

// Runs the real window, frame and message queue. Input is posted and takes effect only when the
// queue is run, so the helpers pump it with RunUntilIdle before a test looks at the result.
class MapWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterSurveyEntries();
        RegisterMapWindow();
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        loadText(kScreen);
        writeFile("data/pisteet.job", kJob);
    }
    // The points are released only after the base teardown, so they stay linked while it runs.
    // Storing ReleaseChain's result keeps the global head from pointing at freed nodes when the
    // next test starts.
    void TearDown() override {
        ShellTest::TearDown();
        App().SurveyPoints = ReleaseChain(App().SurveyPoints);
    }
    // Each call opens another window on the same "kartat" definition, which lets a test hold two
    // screens side by side. SetUp must have loaded the definition first.
    DispoWindow* screen() {
        DispoWindow* w = OpenDisposition(m_frame, "Valikko", App().DefinitionRoot, nullptr, "kartat", true);
        test::RunUntilIdle();
        return w;
    }
    // Reads the job file and opens the map, as the screen's first entry does.
    MapWindow* openMap(DispoWindow* w) {
        // Entry 0 alone is enough to open the map. The window is then found through the global
        // handle, and the cast yields null when that handle names no map, so callers assert on the
        // result before using it.
        RunEntry(*w, 0);
        test::RunUntilIdle();
        auto* map = dynamic_cast<MapWindow*>(WindowFromHandle(App().MapWindowHandle));
        if (map) keep(map->hwnd());
        return map;
    }
    // Recording starts before the window is invalidated, so the record holds this paint from its
    // beginning. UpdateWindow paints at once, without running the queue. Tests also call this
    // first because the map answers the mouse only after a paint.
    const DrawRecording& repaint(MapWindow* map) {
        DrawRecording& r = test::StartRecording(map->hwnd());
        InvalidateRect(map->hwnd());
        UpdateWindow(map->hwnd());
        return r;
    }
    // Queues the message instead of sending it, so that a test can leave input waiting. MAKELPARAM
    // packs each coordinate into 16 bits.
    static void post(MapWindow* map, uint32_t message, uintptr_t keys, Point at) {
        PostMessage(map->hwnd(), message, keys, MAKELPARAM(at.x, at.y));
    }
    // Goes through the midpoint so that a band is replaced once during the drag. The release
    // carries no held button, and the final pump also lets the repaint after the zoom run.
    static void drag(MapWindow* map, bool left, Point from, Point to) {
        const uintptr_t held = left ? MK_LBUTTON : MK_RBUTTON;
        post(map, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, held, from);
        post(map, WM_MOUSEMOVE, held, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        post(map, WM_MOUSEMOVE, held, to);
        post(map, left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, to);
        test::RunUntilIdle();
    }

    MdiFrame* m_frame = nullptr;
};

// The lines a list of strokes draws, as the record keeps them.
std::vector<std::pair<Point, Point>> linesOf(const std::vector<MapStroke>& strokes) {
    std::vector<std::pair<Point, Point>> lines;
    Point at;
    for (const MapStroke& s : strokes) {
        // A move only shifts the pen; a line joins the last position to the new one. Move (0,0),
        // line (4,0), line (4,4) gives two segments, the second starting at (4,0), which is why
        // the position advances for both kinds.
        if (s.line) lines.push_back({at, s.to});
        at = s.to;
    }
    return lines;
}

TEST_F(MapWindowTest, MarkersAndLinesLandWhereTheViewPutsThemAndACleanMapIsEmpty) {
    DispoWindow* w = screen();
    MapWindow* map = openMap(w);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GetWindowText(map->hwnd()), "Kartta");
    const DrawRecording& drawn = repaint(map);
    const Rect client = GetClientRect(map->hwnd());
    // Only the bounds are copied into a fresh view, because the layout writes its count of drawn
    // points into the view it is given. The window's own view stays untouched.
    MapView view;
    view.bounds = map->controller().view().bounds;
    const std::vector<MapStroke> strokes =
        MapStrokesOf(layoutMapPoints(view, App().SurveyPoints, client.width(), client.height()));
    ASSERT_EQ(view.drawnCount, 4);
    std::vector<std::pair<Point, Point>> recorded;
    for (const DrawRecord& r : drawn.ofKind(DrawRecord::Line)) {
        recorded.push_back({r.from, r.to});
        EXPECT_EQ(r.pen, StockPen(BLACK_PEN)) << "the window's default pen";
        EXPECT_EQ(r.rop, R2_COPYPEN);
    }
    EXPECT_EQ(recorded, linesOf(strokes));
    // The first point (y 200, x 100) is the view's lower left corner plus its margin.
    const Point first = MapPixelOf(view.bounds, 200, 100, client.height());
    // The y values run from 200 to 300, and a tenth of that span is added on both sides, so the
    // view is 190 to 310 across. The first point lies 10/120 of the width in; a client 600 wide
    // gives 50.5, cut to pixel 50.
    EXPECT_EQ(first.x, int(0.1 * 100 / 120 * client.width() + 0.5));
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), std::make_pair(Point{first.x - 2, first.y - 2}, Point{first.x + 2, first.y - 2})),
              recorded.end())
        << "the square's top edge";

    RunEntry(*w, 2);  // "clean latta"
    test::RunUntilIdle();
    const DrawRecording& empty = repaint(map);
    EXPECT_EQ(empty.texts(), (std::vector<std::string>{"Empty"}));
    EXPECT_TRUE(empty.ofKind(DrawRecord::Line).empty());
}

TEST_F(MapWindowTest, TheInfoLineFollowsTheMouseAndAPaintDropsWaitingInput) {
    MapWindow* map = openMap(screen());
    ASSERT_NE(map, nullptr);
    repaint(map);
    const Rect client = GetClientRect(map->hwnd());
    // World positions go in as horizontal then vertical, which is the point's y before its x:
    // point 4 has y 220 and x 180.
    const Point onFourth = MapPixelOf(map->controller().view().bounds, 220, 180, client.height());
    DrawRecording& r = test::StartRecording(map->hwnd());
    post(map, WM_MOUSEMOVE, 0, onFourth);
    post(map, WM_MOUSEMOVE, 0, {onFourth.x + 1, onFourth.y});
    test::RunUntilIdle();
    const std::vector<DrawRecord> texts = r.ofKind(DrawRecord::Text);
    ASSERT_EQ(texts.size(), 2u);
    // The text is matched only up to the equals sign, since the distance after it depends on how
    // the point was rounded to a pixel.
    EXPECT_NE(texts[0].text.find(") - [n 4 t 1] (x 180.000 y 220.000 z 4.000) = "), std::string::npos) << texts[0].text;
    EXPECT_EQ(texts[0].color, kBlack);
    EXPECT_EQ(texts[1].color, kBlack);
    EXPECT_EQ(texts[0].rect.left, 0);
    EXPECT_EQ(texts[0].rect.top, 0);
    // Between the two, the first line's box is painted white.
    const std::vector<DrawRecord> erased = r.ofKind(DrawRecord::FilledRect);
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(erased[0].rect, texts[0].rect);
    EXPECT_EQ(erased[0].color, kWhite);

    // A press that waits while the map paints is dropped: no band starts.
    post(map, WM_LBUTTONDOWN, MK_LBUTTON, {50, 50});
    // UpdateWindow paints before the queue is run, and the paint discards mouse messages still
    // waiting. The later pump therefore finds no press to start a band with.
    InvalidateRect(map->hwnd());
    UpdateWindow(map->hwnd());
    test::RunUntilIdle();
    EXPECT_FALSE(map->controller().view().dragging);
}

TEST_F(MapWindowTest, RubberBandsZoomWithTheXorPenAndKeysRefitOrClose) {
    MapWindow* map = openMap(screen());
    ASSERT_NE(map, nullptr);
    repaint(map);
    const Rect client = GetClientRect(map->hwnd());
    const ViewBounds fitted = map->controller().view().bounds;
    DrawRecording& r = test::StartRecording(map->hwnd());
    drag(map, true, {100, 80}, {20, 200});
    std::vector<DrawRecord> bands = r.ofKind(DrawRecord::Rectangle);
    // The press draws one band, each of the two moves erases and redraws, and the release erases
    // the last: 1 + 2 + 2 + 1 = 6.
    ASSERT_EQ(bands.size(), 6u);
    for (const DrawRecord& band : bands) {
        // XOR with white inverts the outline, and the same rectangle drawn again restores it. The
        // black brush is zero under XOR, so the map inside the band is left as it was.
        EXPECT_EQ(band.rop, R2_XORPEN);
        EXPECT_EQ(band.pen.color, kWhite);
        EXPECT_EQ(band.brush.color, kBlack);
    }
    // The drag runs leftwards from x 100 to x 20, so the corners must be put in order before they
    // make a rectangle.
    EXPECT_EQ(bands.back().rect, (Rect{20, 80, 100, 200}));
    ViewBounds zoomed = fitted;
    ZoomInView(zoomed, {20, 80, 100, 200}, client.width(), client.height());
    EXPECT_DOUBLE_EQ(map->controller().view().bounds.hMin, zoomed.hMin);
    EXPECT_DOUBLE_EQ(map->controller().view().bounds.vMax, zoomed.vMax);
    EXPECT_TRUE(map->controller().view().painted) << "repainted after the zoom";

    // Right button: the whole view shrinks into the rectangle.
    const ViewBounds before = map->controller().view().bounds;
    drag(map, false, {0, 0}, {client.width() / 2, client.height() / 2});
    // The half width is an integer, so the factor is not exactly 2 for an odd width: 401 / 200 is
    // 2.005.
    EXPECT_NEAR(map->controller().view().bounds.hMax - map->controller().view().bounds.hMin,
                (before.hMax - before.hMin) * client.width() / (client.width() / 2), 1e-6);

    test::SendKey(map->hwnd(), VK_HOME);
    test::RunUntilIdle();
    EXPECT_EQ(map->controller().view().bounds.hMin, fitted.hMin) << "Home refits to every point";
    EXPECT_EQ(map->controller().view().bounds.vMax, fitted.vMax);

    // The handle is copied because the map object must not be touched once Escape has closed its
    // window.
    const WindowHandle handle = map->hwnd();
    test::SendKey(handle, VK_ESCAPE);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(App().MapWindowHandle, kNoWindow);
}

TEST_F(MapWindowTest, TheWheelZoomsAboutThePointer) {
    MapWindow* map = openMap(screen());
    ASSERT_NE(map, nullptr);
    repaint(map);
    const Rect client = GetClientRect(map->hwnd());
    // A point away from the centre, so a zoom about the middle of the window would fail the checks
    // below.
    const Point pointer{client.width() / 4, client.height() / 3};
    const ViewBounds before = map->controller().view().bounds;
    const WorldPosition under = MapWorldPosition(before, pointer, client.height());
    test::Wheel(map->hwnd(), pointer, 2);
    repaint(map);
    const ViewBounds after = map->controller().view().bounds;
    // Two notches apply the zoom factor twice, hence its square.
    EXPECT_NEAR(after.hMax - after.hMin, (before.hMax - before.hMin) / (kWheelZoomFactor * kWheelZoomFactor), 1e-6);
    const WorldPosition still = MapWorldPosition(after, pointer, client.height());
    EXPECT_NEAR(still.h, under.h, 1e-6);
    EXPECT_NEAR(still.v, under.v, 1e-6);
}

TEST_F(MapWindowTest, AnOpenMapStaysNamedWhileOtherScreensOpenAndGetsLivePoints) {
    DispoWindow* first = screen();
    MapWindow* map = openMap(first);
    ASSERT_NE(map, nullptr);
    repaint(map);
    // Another screen opens: the map is still the one that live points go to.
    DispoWindow* second = screen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(App().MapWindowHandle, map->hwnd());
    auto* point = static_cast<SurveyPoint*>(CreateNode(kTypeSurveyPoint, kTagSurveyPoint));
    point->pointNumber = 5;
    point->x = 1000;
    point->y = 2000;
    // The node joins the global chain, which TearDown releases, so the test does not free it.
    AppendSurveyPoints(point);
    NotifySurveyMap();
    test::RunUntilIdle();
    // The y values now span 200 to 2000; with the margin of a tenth, 180, the right edge should
    // lie near 2180.
    EXPECT_GT(map->controller().view().bounds.hMax, 2000) << "the map refitted to the new point";
    EXPECT_EQ(map->controller().view().drawnCount, 5);

    // The second screen opens a map of its own; closing the first map leaves it named.
    RunEntry(*second, 1);
    test::RunUntilIdle();
    const WindowHandle newer = App().MapWindowHandle;
    ASSERT_NE(newer, map->hwnd());
    keep(newer);
    DestroyWindow(map->hwnd());
    test::RunUntilIdle();
    // Closing a map clears the global handle only when it names that map; here it already names
    // the newer one.
    EXPECT_EQ(App().MapWindowHandle, newer);
    // "paint latta" again on the second screen raises its map instead of opening a third.
    RunEntry(*second, 1);
    EXPECT_EQ(App().MapWindowHandle, newer);
}

TEST_F(MapWindowTest, CtrlSExportsTheShownPoints) {
    MapWindow* map = openMap(screen());
    ASSERT_NE(map, nullptr);
    repaint(map);
    const std::string csv = path("shown.csv");
    test::ScriptFileDialog(csv);
    test::SendKey(map->hwnd(), 'S', test::kControl);
    ASSERT_TRUE(exists("shown.csv"));
    const std::string text = readFile("shown.csv");
    // The columns put x before y, so the first point reads 100,200.
    EXPECT_EQ(text.rfind("point number,point type,x,y,z,value6,line flag\r\n1,0,100,200,1,0,0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n4,1,180,220,4,0,0\r\n"), std::string::npos);

    test::ScriptFileDialog(path("missing/dir/shown.dxf"));
    test::ScriptMessageBox(IDOK);
    test::SendKey(map->hwnd(), 'S', test::kControl);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find("could not be written"), std::string::npos);
}

}  // namespace
}  // namespace taskora
