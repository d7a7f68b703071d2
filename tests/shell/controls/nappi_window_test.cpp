// The coloured button: its colour by id, its two lines, the inversion that follows the
// pointer while held, and the notice only for a click that ends on it (or a tap).
#include "shell/controls/nappi_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dc.h"
#include "platform/test_support.h"
#include "shell/controls/my_edit_window.h"
#include "tests/shell/controls/control_fixture.h"

namespace taskora {
namespace {

// Helpers for a button on the board. The coordinates in the tests depend on the size that button()
// gives it, 60 by 30, with (30, 15) as its centre.
class NappiWindowTest : public ControlTest {
protected:
    // Runs the queue and empties the notices before returning, so that a later notices() holds
    // only what the test's own pointer actions caused.
    NappiWindow* button(int id, const std::string& first = "Tallenna", const std::string& second = "<F12>") {
        auto* b = new NappiWindow(id, first, second);
        EXPECT_EQ(b->place(m_board, 20, 20, 60, 30), 1);
        test::RunUntilIdle();
        notices();
        return b;
    }
    const DrawRecording& repaint(NappiWindow* b) {
        DrawRecording& r = test::StartRecording(b->hwnd());
        InvalidateRect(b->hwnd());
        UpdateWindow(b->hwnd());
        return r;
    }
    // Reads one pixel of the finished image, halfway across and just inside the top outline, and
    // calls the button inverted when it differs from the colour for its id. It judges what is on
    // the screen and not the button's stored state.
    bool inverted(NappiWindow* b) {
        return test::WindowImage(b->hwnd()).pixel(30, 2) != ButtonColour(b->id());
    }
};

// Several ids share a colour, such as 11, 13 and 102. Id 99 stands for those with no colour of
// their own, which come out light grey.
TEST_F(NappiWindowTest, ColoursByIdAndTwoCentredLines) {
    struct Case {
        int id;
        Color colour;
    } cases[] = {
        {11, RGB(0, 255, 0)},   {13, RGB(0, 255, 0)},     {102, RGB(0, 255, 0)},   {12, RGB(255, 0, 255)},
        {15, RGB(255, 0, 255)}, {104, RGB(255, 0, 255)},  {14, RGB(255, 0, 0)},    {103, RGB(255, 0, 0)},
        {16, RGB(0, 255, 255)}, {105, RGB(0, 255, 255)},  {17, RGB(255, 255, 0)},  {106, RGB(255, 255, 0)},
        {99, kLightGrey},
    };
    for (const Case& c : cases) {
        NappiWindow* b = button(c.id, "Poisto", "<Del>");
        const DrawRecording& drawn = repaint(b);
        const auto boxes = drawn.ofKind(DrawRecord::Rectangle);
        ASSERT_EQ(boxes.size(), 1u) << c.id;
        EXPECT_EQ(boxes[0].rect, (Rect{0, 0, 60, 30})) << c.id;
        EXPECT_EQ(boxes[0].brush.color, c.colour) << c.id;
        EXPECT_EQ(boxes[0].pen.color, RGB(128, 128, 128)) << c.id;
        EXPECT_EQ(test::WindowImage(b->hwnd()).pixel(2, 2), c.colour) << c.id;
        // All these buttons are placed at the same spot, so each is destroyed before the next is
        // made.
        DestroyWindow(b->hwnd());
    }
    NappiWindow* b = button(11, "Lopetus", "<ESC>");
    const DrawRecording& drawn = repaint(b);
    const DrawRecord* first = drawn.findText("Lopetus");
    const DrawRecord* second = drawn.findText("<ESC>");
    ASSERT_TRUE(first && second);
    const int lineHeight = first->rect.height();
    EXPECT_EQ(first->rect.top, (30 - 2 * lineHeight) / 2);
    EXPECT_EQ(second->rect.top, first->rect.top + lineHeight);
    // For centred text, left plus right equals the width of 60. Whole pixels can put it off by
    // one: a text 25 wide starts at 17 and ends at 42, which adds up to 59.
    EXPECT_LE(std::abs(first->rect.left + first->rect.right - 60), 1) << "centred";
    EXPECT_LE(std::abs(second->rect.left + second->rect.right - 60), 1) << "centred";
    // The constructor alone cuts the line to its limit, so this button needs no window.
    EXPECT_EQ(NappiWindow(1, std::string(30, 'x'), "").firstLine().size(), kButtonLineLength);
}

// One button goes through all the rows, so each row must leave it released, upright and without
// the capture, or the next would start in the wrong state.
TEST_F(NappiWindowTest, TheInversionFollowsThePointerAndOnlyAClickEndingOnTheButtonCounts) {
    struct Case {
        const char* what;
        test::Button button;
        // Points are relative to the button. {90, 15} is to the right of it, {30, 40} below it and
        // {-5, 15} to the left.
        std::vector<Point> moves;  // while held
        Point release;
        bool sent;
    } cases[] = {
        {"a click", test::Button::Left, {}, {30, 15}, true},
        {"with the right button", test::Button::Right, {}, {30, 15}, true},
        {"released outside", test::Button::Left, {{90, 15}}, {90, 15}, false},
        {"out and back in", test::Button::Left, {{90, 15}, {30, 40}, {30, 15}}, {30, 15}, true},
        {"back in, released outside", test::Button::Left, {{90, 15}, {30, 15}, {-5, 15}}, {-5, 15}, false},
    };
    NappiWindow* b = button(14, "Lopetus", "<ESC>");
    for (const Case& c : cases) {
        test::MouseDown(b->hwnd(), {30, 15}, c.button);
        // The capture keeps pointer messages coming to the button after the pointer has left it.
        // Without it the button couldn't tell that the pointer went out or was released elsewhere.
        EXPECT_EQ(GetCapture(), b->hwnd()) << c.what;
        EXPECT_TRUE(inverted(b)) << c.what;
        for (Point p : c.moves) {
            test::MouseMove(b->hwnd(), p);
            // The expected state comes from the client rectangle itself: inverted exactly while
            // the pointer is inside.
            EXPECT_EQ(inverted(b), GetClientRect(b->hwnd()).contains(p)) << c.what << " at " << p.x << "," << p.y;
        }
        test::MouseUp(b->hwnd(), c.release, c.button);
        EXPECT_EQ(GetCapture(), kNoWindow) << c.what;
        EXPECT_FALSE(inverted(b)) << c.what;
        EXPECT_FALSE(b->press().pressed()) << c.what;
        const std::vector<Notice> sent = notices();
        if (c.sent) {
            // The message carries the button's id, 14, and doesn't tell which mouse button was
            // used.
            EXPECT_EQ(sent, (std::vector<Notice>{{kButtonClicked, 14, 0}})) << c.what;
        } else {
            EXPECT_TRUE(sent.empty()) << c.what;
        }
    }
}

// A tap and a click must each send exactly one message, and neither may take the focus from the
// field. The user can thus press a button and go on typing.
TEST_F(NappiWindowTest, ATapIsAClickAndTheFocusStaysInTheField) {
    auto* f = new MyEditWindow(7, "arvo");
    ASSERT_EQ(f->place(m_board, 100, 20, 200, 24), 1);
    NappiWindow* b = button(102);
    SetFocus(f->hwnd());
    test::RunUntilIdle();
    test::Tap(b->hwnd(), {30, 15});
    EXPECT_EQ(notices(), (std::vector<Notice>{{kButtonClicked, 102, 0}}));
    EXPECT_EQ(GetFocus(), f->hwnd());
    test::Click(b->hwnd(), {30, 15});
    EXPECT_EQ(notices(), (std::vector<Notice>{{kButtonClicked, 102, 0}}));
    EXPECT_EQ(GetFocus(), f->hwnd());
    EXPECT_EQ(GetClassName(b->hwnd()), "NappiWindow");
    // A release that no press on the button came before sends nothing.
    test::MouseUp(b->hwnd(), {30, 15});
    EXPECT_TRUE(notices().empty());
}

// The state machine without a window. down() and move() return whether the inversion has to change
// now, so repeating a state gives false. up() returns whether the release counts as a click, which
// depends on where the last move left the pointer: false after move(false), true straight after
// down().
TEST(ButtonPressTest, PressMoveAndRelease) {
    ButtonPress p;
    EXPECT_FALSE(p.move(false)) << "not held: moves do nothing";
    EXPECT_TRUE(p.down());
    EXPECT_TRUE(p.captured());
    EXPECT_FALSE(p.down()) << "a second button while pressed inverts nothing more";
    EXPECT_FALSE(p.move(true));
    EXPECT_TRUE(p.move(false));
    EXPECT_FALSE(p.move(false));
    EXPECT_FALSE(p.up());
    EXPECT_FALSE(p.captured());
    EXPECT_TRUE(p.down());
    EXPECT_TRUE(p.up());
}

}  // namespace
}  // namespace taskora
