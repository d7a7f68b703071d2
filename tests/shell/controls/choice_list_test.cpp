// The choice list's logic without a window: its size on the screen, the rows and arrows it
// draws, every key of its table, the pointer over rows and arrows, clicks and taps.
#include "shell/controls/choice_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"

namespace taskora {
namespace {

// The offscreen platform's screen: 768 pixels high, so 41 rows count as visible and a long
// list's window is 736 pixels high.
constexpr int kScreenHeight = 768;
constexpr Size kLongClient{200, 736};

TEST(ChoiceListTest, SizeOnTheScreen) {
    struct Case {
        int count, screenHeight;
        int visible;
        bool down;
        int height;
    } cases[] = {
        {3, kScreenHeight, 3, false, 128},   {100, kScreenHeight, 41, true, 736},
        {41, kScreenHeight, 41, false, 736}, {42, kScreenHeight, 41, true, 736},
        {0, kScreenHeight, 0, false, 80},    {5, 100, 1, true, 96},  // a screen too small for the rule
    };
    for (const Case& c : cases) {
        const ChoiceSetup s = SetUpChoices(c.count, c.screenHeight);
        EXPECT_EQ(s.visibleRows, c.visible) << c.count << " on " << c.screenHeight;
        EXPECT_EQ(s.downArrow, c.down) << c.count << " on " << c.screenHeight;
        EXPECT_EQ(s.height, c.height) << c.count << " on " << c.screenHeight;
    }
    struct Width {
        int given, used;
    } widths[] = {{0, 200}, {1, 1}, {350, 350}, {999, 999}, {1000, 200}, {-5, 200}};
    for (const Width& w : widths) {
        ChoiceList list;
        list.width = w.given;
        EXPECT_EQ(ChoiceListWidth(list), w.used) << w.given;
    }
}

std::vector<int> itemsOf(const ChoiceLayout& l) {
    std::vector<int> items;
    for (const ChoiceRow& r : l.rows) items.push_back(r.item);
    return items;
}

TEST(ChoiceListTest, RowsAndArrows) {
    // Three items: all shown from the top, no arrows.
    const ChoiceLayout three = LayOutChoices(3, 3, 0, {200, 128});
    EXPECT_EQ(itemsOf(three), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(three.rows[2].y, 32);
    EXPECT_FALSE(three.upArrow);
    EXPECT_FALSE(three.downArrow);
    EXPECT_TRUE(three.upOutline.empty() && three.downOutline.empty());

    // A long list at the top: rows down to the arrow row at the bottom.
    const ChoiceLayout top = LayOutChoices(100, 41, 0, kLongClient);
    EXPECT_FALSE(top.upArrow);
    ASSERT_TRUE(top.downArrow);
    EXPECT_EQ(top.rows.front().y, 0);
    EXPECT_EQ(top.rows.back().y, 704);
    EXPECT_EQ(top.lastShown, 45);
    EXPECT_EQ(top.downLineY, 720);
    EXPECT_EQ(top.downOutline, (std::vector<Point>{{98, 720}, {98, 728}, {92, 728}, {100, 736}, {108, 728}, {102, 728}, {102, 720}}));

    // Scrolled: the up arrow takes the first row.
    const ChoiceLayout middle = LayOutChoices(100, 41, 10, kLongClient);
    ASSERT_TRUE(middle.upArrow);
    EXPECT_TRUE(middle.downArrow);
    EXPECT_EQ(middle.rows.front().item, 11);
    EXPECT_EQ(middle.rows.front().y, 16);
    EXPECT_EQ(middle.lastShown, 54);
    EXPECT_EQ(middle.upOutline, (std::vector<Point>{{98, 16}, {98, 8}, {92, 8}, {100, 0}, {108, 8}, {102, 8}, {102, 16}}));

    // At the end: no down arrow, the last item shown.
    const ChoiceLayout end = LayOutChoices(100, 41, 60, kLongClient);
    EXPECT_TRUE(end.upArrow);
    EXPECT_FALSE(end.downArrow);
    EXPECT_EQ(end.lastShown, 100);
    EXPECT_EQ(end.rows.size(), 40u);

    EXPECT_TRUE(LayOutChoices(0, 0, 0, {200, 80}).rows.empty());
}

// The navigation of a 100-item list after keys, for the cases below.
ChoiceNavigation after(const std::vector<uint32_t>& keys) {
    ChoiceNavigation n(100, 41);
    for (uint32_t k : keys) n.key(k, kLongClient);
    return n;
}

std::vector<uint32_t> downs(int times, std::vector<uint32_t> before = {}) {
    for (int i = 0; i < times; ++i) before.push_back(VK_DOWN);
    return before;
}

TEST(ChoiceListTest, EveryKeyOfTheListsTable) {
    using K = ChoiceEffect::Kind;
    struct Case {
        const char* what;
        std::vector<uint32_t> before;
        uint32_t key;
        K effect;
        int selection, offset;
    } cases[] = {
        {"Down from none", {}, VK_DOWN, K::kHighlight, 1, 0},
        {"Down", downs(5), VK_DOWN, K::kHighlight, 6, 0},
        {"Right", downs(5), VK_RIGHT, K::kHighlight, 6, 0},
        {"keypad 6", downs(5), VK_NUMPAD6, K::kHighlight, 6, 0},
        {"keypad 2", downs(5), VK_NUMPAD2, K::kHighlight, 6, 0},
        {"Up", downs(5), VK_UP, K::kHighlight, 4, 0},
        {"Left", downs(5), VK_LEFT, K::kHighlight, 4, 0},
        {"keypad 4", downs(5), VK_NUMPAD4, K::kHighlight, 4, 0},
        {"keypad 8", downs(5), VK_NUMPAD8, K::kHighlight, 4, 0},
        {"Up stops at the first item", downs(1), VK_UP, K::kNone, 1, 0},
        {"Down stops at the last item", {VK_END}, VK_DOWN, K::kNone, 100, 60},
        {"End scrolls no further than the last screenful", downs(1), VK_END, K::kRepaint, 100, 60},
        {"keypad 1", downs(1), VK_NUMPAD1, K::kRepaint, 100, 60},
        {"Home", {VK_END}, VK_HOME, K::kRepaint, 1, 0},
        {"keypad 7", {VK_END}, VK_NUMPAD7, K::kRepaint, 1, 0},
        {"Page Down within the rows shown", downs(1), VK_NEXT, K::kHighlight, 41, 0},
        {"keypad 3", downs(1), VK_NUMPAD3, K::kHighlight, 41, 0},
        {"Page Down below the rows shown", downs(1, {VK_NEXT}), VK_NEXT, K::kRepaint, 81, 60},
        {"Page Up onto the top row", {VK_END}, VK_PRIOR, K::kHighlight, 61, 60},
        {"keypad 9 above the top row", {VK_END, VK_PRIOR}, VK_NUMPAD9, K::kRepaint, 22, 21},
        {"Page Up clamps at the first", downs(3), VK_PRIOR, K::kHighlight, 1, 0},
        {"Down below the last row shown makes it the top row", downs(45), VK_DOWN, K::kRepaint, 46, 45},
        {"Up above the top row makes it the top row", downs(46), VK_UP, K::kRepaint, 45, 44},
        {"Enter chooses", downs(3), VK_RETURN, K::kChoose, 3, 0},
        {"Space chooses", downs(3), VK_SPACE, K::kChoose, 3, 0},
        {"Escape closes", downs(3), VK_ESCAPE, K::kClose, 3, 0},
        {"F1 asks for the information", downs(3), VK_F1, K::kInfo, 3, 0},
        {"other keys do nothing", downs(3), VK_F2, K::kNone, 3, 0},
    };
    for (const Case& c : cases) {
        ChoiceNavigation n = after(c.before);
        const ChoiceEffect e = n.key(c.key, kLongClient);
        EXPECT_EQ(e.kind, c.effect) << c.what;
        EXPECT_EQ(n.selection(), c.selection) << c.what;
        EXPECT_EQ(n.offset(), c.offset) << c.what;
        if (c.key != VK_RETURN && c.key != VK_SPACE && c.effect != K::kNone && c.effect != K::kClose &&
            c.effect != K::kInfo) {
            EXPECT_TRUE(n.keyboardMode()) << c.what;
        }
    }

    // All fit: no scrolling, and an empty list moves nowhere.
    ChoiceNavigation three(3, 3);
    three.key(VK_END, {200, 128});
    EXPECT_EQ(three.selection(), 3);
    EXPECT_EQ(three.offset(), 0);
    ChoiceNavigation none(0, 0);
    EXPECT_EQ(none.key(VK_DOWN, {200, 80}).kind, ChoiceEffect::kNone);
    EXPECT_EQ(none.key(VK_RETURN, {200, 80}), (ChoiceEffect{ChoiceEffect::kChoose, 0, 0}));
}

TEST(ChoiceListTest, ThePointerFollowsItemsAndScrollsTenOnTheArrowRows) {
    ChoiceNavigation n(100, 41);
    EXPECT_EQ(n.pointerMoved({50, 40}, kLongClient), (ChoiceEffect{ChoiceEffect::kHighlight, 0, 3}));
    EXPECT_EQ(n.pointerMoved({50, 45}, kLongClient).kind, ChoiceEffect::kNone) << "the same row";
    EXPECT_EQ(n.pointerMoved({1, 45}, kLongClient), (ChoiceEffect{ChoiceEffect::kHighlight, 3, 0})) << "left edge";
    EXPECT_EQ(n.pointerMoved({198, 45}, kLongClient).kind, ChoiceEffect::kNone) << "right edge, nothing selected";
    for (int offset : {10, 20, 30, 40, 50, 60, 60}) {
        n.pointerMoved({50, 725 + offset % 3}, kLongClient);
        EXPECT_EQ(n.offset(), offset) << "on the down arrow row";
    }
    EXPECT_EQ(n.pointerMoved({50, 40}, kLongClient).to, 62) << "below the up arrow: y / 16 + offset";
    n.pointerMoved({50, 5}, kLongClient);
    EXPECT_EQ(n.offset(), 50) << "on the up arrow row";
    for (int i = 0; i < 6; ++i) n.pointerMoved({50, 5 + i % 2}, kLongClient);
    EXPECT_EQ(n.offset(), 0) << "not above the top";

    // Below the last item of a short list nothing is selected.
    ChoiceNavigation three(3, 3);
    three.pointerMoved({50, 20}, {200, 128});
    EXPECT_EQ(three.selection(), 2);
    three.pointerMoved({50, 70}, {200, 128});
    EXPECT_EQ(three.selection(), 0);

    // After a key the pointer is ignored until it really moves; a paint out of keyboard mode
    // leaves nothing selected.
    ChoiceNavigation k(100, 41);
    k.pointerMoved({50, 40}, kLongClient);
    k.key(VK_DOWN, kLongClient);
    EXPECT_EQ(k.selection(), 4);
    EXPECT_EQ(k.pointerMoved({50, 40}, kLongClient).kind, ChoiceEffect::kNone);
    k.painted();
    EXPECT_EQ(k.selection(), 4);
    EXPECT_EQ(k.pointerMoved({50, 70}, kLongClient).to, 5);
    EXPECT_FALSE(k.keyboardMode());
    k.pointerMoved({50, 20}, kLongClient);
    k.painted();
    EXPECT_EQ(k.selection(), 0);
}

TEST(ChoiceListTest, ClicksAndTapsChooseTheItemUnderThem) {
    ChoiceNavigation n(100, 41);
    EXPECT_EQ(n.buttonUp({50, 40}, kLongClient).kind, ChoiceEffect::kNone) << "a release without a press here";
    n.buttonDown({50, 40}, kLongClient);  // a tap: no move before it
    EXPECT_EQ(n.buttonUp({50, 40}, kLongClient), (ChoiceEffect{ChoiceEffect::kChoose, 3, 3}));
    // A press on the arrow row scrolls, its release keeps the list open.
    n.buttonDown({50, 730}, kLongClient);
    EXPECT_EQ(n.offset(), 10);
    EXPECT_EQ(n.buttonUp({50, 730}, kLongClient).kind, ChoiceEffect::kNone);
    // Released on another item: that one; released outside the items: nothing chosen.
    n.buttonDown({50, 40}, kLongClient);
    EXPECT_EQ(n.buttonUp({50, 100}, kLongClient), (ChoiceEffect{ChoiceEffect::kChoose, 12, 16}));
    n.buttonDown({50, 40}, kLongClient);
    EXPECT_EQ(n.buttonUp({0, 100}, kLongClient), (ChoiceEffect{ChoiceEffect::kChoose, 12, 0}));
}

}  // namespace
}  // namespace taskora
