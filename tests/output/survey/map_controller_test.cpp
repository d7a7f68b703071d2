// The map's logic on a canvas that writes down what it was asked: paints, the info line and
// its erasing, rubber bands drawn and erased with the XOR pen and the zoom they make, the
// wheel's zoom about the pointer, every key, new points, and the export of what is shown.
#include "output/survey/map_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "output/survey/survey_points.h"
#include "tests/output/survey/map_stroke_printer.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

struct Drawn {
    explicit Drawn(std::string w, std::string t = {}, Color c = kBlack, Rect r = {})
        : what(std::move(w)), text(std::move(t)), color(c), rect(r) {}
    std::string what;  // "text", "erase", "band", "strokes", "repaint", "discard", "close", "refit"
    std::string text;
    Color color;
    Rect rect;
};

class RecordingCanvas : public MapCanvas {
public:
    Size size{400, 300};
    std::vector<Drawn> drawn;
    std::vector<MapStroke> lastStrokes;

    Size clientSize() override { return size; }
    void drawPoints(const MapDrawing& drawing) override {
        lastStrokes = MapStrokesOf(drawing);
        drawn.emplace_back("strokes");
    }
    void drawText(Point, const char* text, Color color) override { drawn.emplace_back("text", text, color); }
    void eraseText(Point, const char* text) override { drawn.emplace_back("erase", text); }
    void drawBand(const Rect& r) override { drawn.emplace_back("band", "", kBlack, r); }
    void repaint() override { drawn.emplace_back("repaint"); }
    void discardMouseMessages() override { drawn.emplace_back("discard"); }
    void close() override { drawn.emplace_back("close"); }
    void refitMap() override { drawn.emplace_back("refit"); }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Drawn& d : drawn) out.push_back(d.what);
        return out;
    }
    std::vector<Rect> bands() const {
        std::vector<Rect> out;
        for (const Drawn& d : drawn)
            if (d.what == "band") out.push_back(d.rect);
        return out;
    }
};

// Points at (y, x) with point numbers from 1, owned by AppContext as the map finds them.
void setPoints(const std::vector<std::pair<double, double>>& at) {
    App().SurveyPoints = ReleaseChain(App().SurveyPoints);
    Node* tail = nullptr;
    int16_t number = 1;
    for (auto [y, x] : at) {
        auto* p = static_cast<SurveyPoint*>(CreateNode(kTypeSurveyPoint, kTagSurveyPoint));
        p->y = y;
        p->x = x;
        p->pointNumber = number++;
        (tail ? tail->next : App().SurveyPoints) = p;
        tail = p;
    }
}

class MapControllerTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        test::ScratchDirTest::SetUp();
        ResetAppContext();
        // Four corners of a 400 x 300 field: the refit view is [-40, 440] x [-30, 330].
        setPoints({{0, 0}, {400, 0}, {0, 300}, {400, 300}});
        m_map = std::make_unique<MapController>(&App().SurveyPoints);
    }
    void TearDown() override {
        App().SurveyPoints = ReleaseChain(App().SurveyPoints);
        test::ScratchDirTest::TearDown();
    }
    // A fresh map painted once on a fresh canvas.
    void painted() {
        m_map->paint(m_canvas);
        m_canvas.drawn.clear();
    }
    void expectBounds(double hMin, double hMax, double vMin, double vMax) {
        const ViewBounds& b = m_map->view().bounds;
        EXPECT_NEAR(b.hMin, hMin, 1e-9);
        EXPECT_NEAR(b.hMax, hMax, 1e-9);
        EXPECT_NEAR(b.vMin, vMin, 1e-9);
        EXPECT_NEAR(b.vMax, vMax, 1e-9);
    }

    // Made once the points are there, as a map opened on them.
    std::unique_ptr<MapController> m_map;
    RecordingCanvas m_canvas;
};

TEST_F(MapControllerTest, APaintDrawsThePointsOrEmptyAndDropsTheMouseInput) {
    expectBounds(-40, 440, -30, 330);  // refitted when made
    m_map->paint(m_canvas);
    EXPECT_EQ(m_canvas.kinds(), (std::vector<std::string>{"strokes", "discard"}));
    MapView expected;
    expected.bounds = m_map->view().bounds;
    EXPECT_EQ(m_canvas.lastStrokes, MapStrokesOf(layoutMapPoints(expected, App().SurveyPoints, 400, 300)));
    EXPECT_TRUE(m_map->view().painted);
    EXPECT_EQ(m_map->view().drawnCount, 4);

    App().SurveyPoints = ReleaseChain(App().SurveyPoints);
    m_canvas.drawn.clear();
    m_map->dataChanged(m_canvas);
    m_map->paint(m_canvas);
    ASSERT_EQ(m_canvas.kinds(), (std::vector<std::string>{"repaint", "text", "discard"}));
    EXPECT_EQ(m_canvas.drawn[1].text, "Empty");
    // The released points are not looked up by the info line.
    m_canvas.drawn.clear();
    m_map->mouseMove(m_canvas, {200, 150}, 0);
    ASSERT_EQ(m_canvas.drawn.size(), 1u);
    EXPECT_EQ(m_canvas.drawn[0].text, "(x 150.0 y 200.0)");
}

TEST_F(MapControllerTest, TheInfoLineNamesTheNearestPointAndErasesTheOneBefore) {
    m_map->mouseMove(m_canvas, {10, 10}, 0);
    EXPECT_TRUE(m_canvas.drawn.empty()) << "nothing before a paint has drawn the points";
    painted();
    // Pixel (30, 270) is near world (0, 0): h = 30 / (400/480) - 40 = -4, v = 30 / (300/360) - 30 = 6.
    m_map->mouseMove(m_canvas, {30, 270}, 0);
    m_map->mouseMove(m_canvas, {370, 30}, 0);
    ASSERT_EQ(m_canvas.drawn.size(), 3u);
    const std::string first = "(x 6.0 y -4.0) - [n 1 t 0] (x 0.000 y 0.000 z 0.000) = 7.211 t 4";
    EXPECT_EQ(m_canvas.drawn[0].text, first);
    EXPECT_EQ(m_canvas.drawn[0].color, kBlack);
    EXPECT_EQ(m_canvas.drawn[1].what, "erase");
    EXPECT_EQ(m_canvas.drawn[1].text, first) << "the old line is erased first";
    EXPECT_EQ(m_canvas.drawn[2].text, "(x 294.0 y 404.0) - [n 4 t 0] (x 300.000 y 400.000 z 0.000) = 7.211 t 4");
    // Another map that shows only the lower left corner paints between this map's paint
    // and its next info line: this map still finds the points it drew.
    m_map->paint(m_canvas);
    MapController corner(&App().SurveyPoints);
    corner.paint(m_canvas);
    corner.mouseDown(m_canvas, MouseButton::Left, {0, 150});
    corner.mouseMove(m_canvas, {200, 300}, MK_LBUTTON);
    corner.mouseUp(m_canvas, MouseButton::Left, {200, 300});
    corner.paint(m_canvas);
    ASSERT_EQ(corner.view().drawnCount, 1);
    m_canvas.drawn.clear();
    m_map->mouseMove(m_canvas, {370, 30}, 0);
    ASSERT_EQ(m_canvas.drawn.size(), 1u);
    EXPECT_NE(m_canvas.drawn[0].text.find("[n 4 t 0]"), std::string::npos) << m_canvas.drawn[0].text;
    // After a repaint the old line is gone with the blanking, and nothing is erased twice.
    m_map->paint(m_canvas);
    m_canvas.drawn.clear();
    m_map->mouseMove(m_canvas, {30, 270}, 0);
    EXPECT_EQ(m_canvas.kinds(), (std::vector<std::string>{"text"}));
}

TEST_F(MapControllerTest, TheInfoLineStaysWithinItsBufferHoweverFarTheViewReaches) {
    // Zoomed out again and again, the view's numbers grow without limit.
    for (int i = 0; i < 200; ++i) {
        painted();
        m_map->mouseDown(m_canvas, MouseButton::Right, {199, 149});
        m_map->mouseMove(m_canvas, {202, 152}, MK_RBUTTON);
        m_map->mouseUp(m_canvas, MouseButton::Right, {202, 152});
    }
    painted();
    m_map->mouseMove(m_canvas, {0, 0}, 0);
    m_map->mouseMove(m_canvas, {399, 299}, 0);
    // And points from a line or a file can lie anywhere.
    setPoints({{1e300, -1e300}, {-1e300, 1e300}});
    m_map->dataChanged(m_canvas);
    m_map->paint(m_canvas);
    m_map->mouseMove(m_canvas, {0, 299}, 0);
    m_map->mouseMove(m_canvas, {399, 0}, 0);
    ASSERT_FALSE(m_canvas.drawn.empty());
    for (const Drawn& d : m_canvas.drawn)
        if (d.what == "text" || d.what == "erase") {
            EXPECT_LT(d.text.size(), sizeof(MapView::infoText));
        }
}

TEST_F(MapControllerTest, RubberBandsZoomInAndOutAndAreErasedWithTheXorPen) {
    struct Case {
        const char* name;
        MouseButton button;
        Point from, to;
        double hMin, hMax, vMin, vMax;  // the view after the release
    };
    const Case cases[] = {
        // Scales 400/480 and 300/360 (5/6 both ways): the rectangle's pixels become the view.
        {"left: the rectangle becomes the view", MouseButton::Left, {120, 90}, {40, 30}, 8, 104, 222, 294},
        {"right: the view shrinks into the rectangle", MouseButton::Right, {100, 75}, {300, 225}, -280, 680, -210, 510},
        {"right, 2 pixels wide: nothing changes", MouseButton::Right, {100, 75}, {102, 225}, -40, 440, -30, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapController map(&App().SurveyPoints);
        map.paint(m_canvas);
        m_canvas.drawn.clear();
        const MouseKeys held = c.button == MouseButton::Left ? MK_LBUTTON : MK_RBUTTON;
        const Point middle{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2};
        map.mouseDown(m_canvas, c.button, c.from);
        EXPECT_TRUE(map.view().dragging);
        map.mouseMove(m_canvas, middle, held);
        map.mouseMove(m_canvas, c.to, held);
        map.mouseUp(m_canvas, c.button, c.to);
        const Rect band = NormalisedRect(c.from, c.to), half = NormalisedRect(c.from, middle), empty{c.from.x, c.from.y, c.from.x, c.from.y};
        EXPECT_EQ(m_canvas.bands(), (std::vector<Rect>{empty, empty, half, half, band, band}))
            << "every band drawn is drawn once more to erase it";
        EXPECT_EQ(m_canvas.drawn.back().what, "discard");
        EXPECT_EQ(m_canvas.drawn[m_canvas.drawn.size() - 2].what, "repaint");
        EXPECT_FALSE(map.view().dragging);
        EXPECT_FALSE(map.view().painted);
        const ViewBounds& b = map.view().bounds;
        EXPECT_NEAR(b.hMin, c.hMin, 1e-9);
        EXPECT_NEAR(b.hMax, c.hMax, 1e-9);
        EXPECT_NEAR(b.vMin, c.vMin, 1e-9);
        EXPECT_NEAR(b.vMax, c.vMax, 1e-9);
        m_canvas.drawn.clear();
    }
}

TEST_F(MapControllerTest, AClickWithoutADragEmptiesTheViewAndTheNextPaintRefits) {
    painted();
    m_map->mouseDown(m_canvas, MouseButton::Left, {200, 100});
    m_map->mouseUp(m_canvas, MouseButton::Left, {200, 100});
    EXPECT_FALSE(ViewIsValid(m_map->view().bounds));
    m_map->paint(m_canvas);
    expectBounds(-40, 440, -30, 330);
    EXPECT_TRUE(m_map->view().painted);
    // Before a paint, and with the middle button, no band starts.
    MapController fresh(&App().SurveyPoints);
    fresh.mouseDown(m_canvas, MouseButton::Left, {1, 1});
    EXPECT_FALSE(fresh.view().dragging);
    m_map->mouseDown(m_canvas, MouseButton::Middle, {1, 1});
    EXPECT_FALSE(m_map->view().dragging);
}

TEST_F(MapControllerTest, KeysEndADragAndCloseOrRefit) {
    struct Case {
        uint32_t key;
        const char* action;  // what the canvas is asked after the band is erased; null: nothing
    };
    const Case cases[] = {
        {VK_ESCAPE, "close"}, {VK_PRIOR, "refit"}, {VK_NEXT, "refit"}, {VK_END, "refit"},  {VK_HOME, "refit"},
        {VK_LEFT, "refit"},   {VK_UP, "refit"},    {VK_RIGHT, "refit"}, {VK_DOWN, "refit"}, {VK_DELETE, "refit"},
        {VK_RETURN, nullptr}, {'A', nullptr},      {VK_INSERT, nullptr}, {VK_F1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        painted();
        m_map->mouseDown(m_canvas, MouseButton::Left, {10, 10});
        m_map->mouseMove(m_canvas, {50, 40}, MK_LBUTTON);
        m_canvas.drawn.clear();
        EXPECT_EQ(m_map->keyDown(m_canvas, c.key), c.action != nullptr);
        std::vector<std::string> expected = {"band"};
        if (c.action) expected.push_back(c.action);
        EXPECT_EQ(m_canvas.kinds(), expected);
        EXPECT_EQ(m_canvas.bands(), (std::vector<Rect>{{10, 10, 50, 40}}));
        EXPECT_FALSE(m_map->view().dragging);
        // Without a drag a key erases nothing.
        m_canvas.drawn.clear();
        m_map->keyDown(m_canvas, c.key);
        EXPECT_EQ(m_canvas.bands().size(), 0u);
    }
}

TEST_F(MapControllerTest, TheWheelZoomsAboutThePointUnderThePointer) {
    m_map->wheel(m_canvas, kWheelNotch, {100, 100});
    expectBounds(-40, 440, -30, 330);  // not before a paint
    painted();
    const Point pointer{100, 200};
    const WorldPosition before = MapWorldPosition(m_map->view().bounds, pointer, 300);
    m_map->wheel(m_canvas, kWheelNotch, pointer);
    EXPECT_EQ(m_canvas.kinds(), (std::vector<std::string>{"repaint", "discard"}));
    const ViewBounds in = m_map->view().bounds;
    EXPECT_NEAR(in.hMax - in.hMin, 480 / kWheelZoomFactor, 1e-9);
    EXPECT_NEAR(in.vMax - in.vMin, 360 / kWheelZoomFactor, 1e-9);
    // The world point under the pointer stays under it.
    m_map->paint(m_canvas);
    const WorldPosition after = MapWorldPosition(m_map->view().bounds, pointer, 300);
    EXPECT_NEAR(after.h, before.h, 1e-9);
    EXPECT_NEAR(after.v, before.v, 1e-9);
    m_map->wheel(m_canvas, -2 * kWheelNotch, pointer);
    m_map->paint(m_canvas);
    const ViewBounds out = m_map->view().bounds;
    EXPECT_NEAR(out.hMax - out.hMin, 480 * kWheelZoomFactor, 1e-9);
    // Turned on and on, the view stops before the numbers cannot tell its edges apart.
    for (int i = 0; i < 400; ++i) {
        m_map->wheel(m_canvas, 4 * kWheelNotch, pointer);
        m_map->paint(m_canvas);
    }
    EXPECT_TRUE(ViewIsValid(m_map->view().bounds));
    EXPECT_TRUE(m_map->view().painted);
}

TEST_F(MapControllerTest, NewPointsEndADragAndRefitTheView) {
    painted();
    m_map->mouseDown(m_canvas, MouseButton::Right, {10, 10});
    setPoints({{1000, 2000}, {1100, 2100}});
    m_canvas.drawn.clear();
    m_map->dataChanged(m_canvas);
    EXPECT_EQ(m_canvas.kinds(), (std::vector<std::string>{"band", "repaint"}));
    EXPECT_FALSE(m_map->view().dragging);
    expectBounds(990, 1110, 1990, 2110);
}

TEST_F(MapControllerTest, ExportWritesThePointsThisMapShows) {
    painted();
    // Zoom to the lower-left quarter: only the point at (0, 0) is inside.
    m_map->mouseDown(m_canvas, MouseButton::Left, {0, 150});
    m_map->mouseMove(m_canvas, {200, 300}, MK_LBUTTON);
    m_map->mouseUp(m_canvas, MouseButton::Left, {200, 300});
    m_map->paint(m_canvas);
    ASSERT_EQ(m_map->view().drawnCount, 1);
    // Another map's paint marks the points its own way; this map exports its own.
    MapController other(&App().SurveyPoints);
    other.paint(m_canvas);
    ASSERT_EQ(m_map->exportShown(path("shown.csv").c_str()), 1);
    EXPECT_EQ(readFile("shown.csv"), "point number,point type,x,y,z,value6,line flag\r\n1,0,0,0,0,0,0\r\n");
    ASSERT_EQ(m_map->exportShown(path("shown.DXF").c_str()), 1);
    const std::string dxf = readFile("shown.DXF");
    EXPECT_EQ(dxf.rfind("0\r\nSECTION\r\n", 0), 0u);
    EXPECT_NE(dxf.find("POINT"), std::string::npos);
    EXPECT_EQ(dxf.find("POINT"), dxf.rfind("POINT")) << "one point shown, one POINT";
    EXPECT_EQ(m_map->exportShown(path("no/such/dir/x.csv").c_str()), 0);
}

}  // namespace
}  // namespace taskora
