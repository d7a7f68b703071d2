// The choice list as a window: centred and sized by its rule, drawn with and without arrows,
// scrolled by the pointer resting on an arrow row, chosen with keys, clicks and taps, at
// most once; headings, F1 with "lisäinfo", and the click that opened it.
#include "shell/controls/menu_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/latin1.h"
#include "platform/dc.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/test_support.h"
#include "tests/shell/controls/control_fixture.h"

namespace taskora {
namespace {

// Drives the choice list through keys, pointer and taps, and checks both what it draws and what it
// reports. A choice reaches the fixture's board as one kChoiceMade notice, with the item's number
// counted from 1 in wParam and the opener's own value in lParam, and the list closes. Rows are 16
// pixels high, which ties the coordinates in the tests to item numbers. items() numbers its texts
// from 1 too, so "kohta 12" is item 12.
ChoiceList items(int count, const char* prefix = "kohta ") {
    ChoiceList list;
    for (int i = 1; i <= count; ++i) list.items.push_back({prefix + std::to_string(i)});
    return list;
}

class MenuClassTest : public ControlTest {
protected:
    // The value is handed back unchanged with the choice, so an opener can tell its lists apart.
    // Pending messages are run before the test goes on.
    MenuClass* open(ChoiceList list, uint32_t value = 77) {
        const WindowHandle h = OpenChoiceList("Menu", m_board->hwnd(), value, std::move(list));
        EXPECT_NE(h, kNoWindow);
        keep(h);
        test::RunUntilIdle();
        return dynamic_cast<MenuClass*>(WindowFromHandle(h));
    }
    // Records one complete paint: the recording has to be started before the window is invalidated
    // and updated.
    const DrawRecording& repaint(MenuClass* m) {
        DrawRecording& r = test::StartRecording(m->hwnd());
        InvalidateRect(m->hwnd());
        UpdateWindow(m->hwnd());
        return r;
    }
    // Empties the board and keeps only the choices, so a second call reports just what came after
    // the first.
    std::vector<Notice> choices() {
        std::vector<Notice> out;
        for (const Notice& n : notices())
            if (n.message == kChoiceMade) out.push_back(n);
        return out;
    }
};

TEST_F(MenuClassTest, AShortListShowsEveryItemWithoutArrowsInTheMiddleOfTheScreen) {
    MenuClass* m = open(items(3));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetClassName(m->hwnd()), "MenuClass");
    const Rect place = GetWindowRect(m->hwnd());
    EXPECT_EQ(place.width(), 200);
    // The window is five rows higher than its items: (3 + 5) × 16 = 128, the height used for
    // centring below.
    EXPECT_EQ(place.height(), (3 + 5) * 16);
    EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - 200) / 2);
    EXPECT_EQ(place.top, (GetSystemMetrics(SM_CYSCREEN) - 128) / 2);
    EXPECT_EQ(GetFocus(), m->hwnd());

    const DrawRecording& drawn = repaint(m);
    for (int i = 1; i <= 3; ++i) {
        const DrawRecord* t = drawn.findText("kohta " + std::to_string(i));
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->rect.left, 5);
        EXPECT_EQ(t->rect.top, (i - 1) * 16);
    }
    EXPECT_EQ(drawn.ofKind(DrawRecord::Text).size(), 3u);
    // The arrow rows are drawn with lines, so a list that fits must draw none.
    EXPECT_TRUE(drawn.ofKind(DrawRecord::Line).empty()) << "no arrows";
    const auto fills = drawn.ofKind(DrawRecord::FilledRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].color, kLightGrey);
    const auto outline = drawn.ofKind(DrawRecord::Rectangle);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].rect, (Rect{0, 0, 200, 128}));
    // The three items end at y 48, so this point lies on bare background.
    EXPECT_EQ(test::WindowImage(m->hwnd()).pixel(100, 100), kLightGrey);
}

TEST_F(MenuClassTest, ALongListShowsTheDownArrowAndScrollsTenWhileThePointerRestsOnIt) {
    ChoiceList list = items(100);
    list.width = 300;
    MenuClass* m = open(list);
    const Rect client = GetClientRect(m->hwnd());
    // 736 pixels make 46 rows: 45 items and the down arrow in the last row, from 720 to 736.
    ASSERT_EQ(client, (Rect{0, 0, 300, 736}));
    const DrawRecording& first = repaint(m);
    EXPECT_EQ(first.texts().front(), "kohta 1");
    EXPECT_EQ(first.texts().back(), "kohta 45");
    bool downLine = false;
    // The line along the arrow row's top edge may come anywhere among the lines, so all of them
    // are searched.
    for (const DrawRecord& l : first.ofKind(DrawRecord::Line))
        downLine |= l.from == (Point{0, 720}) && l.to == (Point{300, 720});
    EXPECT_TRUE(downLine);

    const DrawRecording& scrolled = test::StartRecording(m->hwnd());
    // y 728 lies in the arrow row. One move scrolls by ten, and draining the queue adds no further
    // step.
    test::MouseMove(m->hwnd(), {150, 728});
    test::RunUntilIdle();
    EXPECT_EQ(m->navigation().offset(), 10);
    ASSERT_NE(scrolled.findText("kohta 11"), nullptr);
    // Once scrolled, the up arrow takes row 0, so item 11 is drawn in row 1 and item 10 is out of
    // sight.
    EXPECT_EQ(scrolled.findText("kohta 11")->rect.top, 16) << "below the up arrow";
    EXPECT_EQ(scrolled.findText("kohta 10"), nullptr);
    test::MouseMove(m->hwnd(), {151, 728});
    EXPECT_EQ(m->navigation().offset(), 20);
    // y 6 is in row 0, now the up arrow, and takes the list back from 20 to 10.
    test::MouseMove(m->hwnd(), {151, 6});
    EXPECT_EQ(m->navigation().offset(), 10);
    // The highlight follows the pointer over an item row: y / 16 + offset.
    DrawRecording& moved = test::StartRecording(m->hwnd());
    test::MouseMove(m->hwnd(), {150, 40});
    // 40 / 16 is row 2, plus the offset of 10 gives item 12.
    EXPECT_EQ(m->navigation().selection(), 12);
    const auto inverted = moved.ofKind(DrawRecord::Inversion);
    ASSERT_EQ(inverted.size(), 1u);
    // The highlight covers row 2, from 32 to 48, and stays 2 pixels clear of both sides of the
    // 300-pixel window.
    EXPECT_EQ(inverted[0].rect, (Rect{2, 32, 298, 48}));
    test::Click(m->hwnd(), {150, 40});
    EXPECT_EQ(choices(), (std::vector<Notice>{{kChoiceMade, 12, 77}}));
}

TEST_F(MenuClassTest, KeysChooseAtMostOnceAndEscapeChoosesNothing) {
    MenuClass* m = open(items(5), 4242);
    const WindowHandle h = m->hwnd();
    // Nothing is selected at first, so the first Down selects item 1 and the second item 2, whose
    // row starts at 16.
    test::SendKey(h, VK_DOWN);
    test::SendKey(h, VK_DOWN);
    const DrawRecording& drawn = repaint(m);
    ASSERT_EQ(drawn.ofKind(DrawRecord::Inversion).size(), 1u) << "the keyboard's selection stays lit";
    EXPECT_EQ(drawn.ofKind(DrawRecord::Inversion)[0].rect.top, 16);
    test::SendKey(h, VK_RETURN);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(choices(), (std::vector<Notice>{{kChoiceMade, 2, 4242}}));
    // The window is gone, and a second Return to its old handle must not report the choice again.
    test::SendKey(h, VK_RETURN);
    EXPECT_TRUE(choices().empty());

    const WindowHandle second = open(items(5))->hwnd();
    // An item is selected first, so the test shows that Escape drops a selection and does not
    // merely close an untouched list.
    test::SendKey(second, VK_DOWN);
    test::SendKey(second, VK_ESCAPE);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(choices().empty());

    // Enter on an empty list closes it without a choice.
    const WindowHandle empty = open(ChoiceList{})->hwnd();
    test::SendKey(empty, VK_RETURN);
    EXPECT_FALSE(IsWindow(empty));
    EXPECT_TRUE(choices().empty());
}

TEST_F(MenuClassTest, HeadingsCannotBeChosen) {
    ChoiceList list;
    list.items = {{"Lajittelu", kChoiceHeading}, {"nimi"}, {"syntymäaika"}};
    MenuClass* m = open(list);
    const WindowHandle h = m->hwnd();
    // Down does not skip the heading: had it moved on to "nimi", Return would have chosen that and
    // closed the list.
    test::SendKey(h, VK_DOWN);
    test::SendKey(h, VK_RETURN);
    EXPECT_TRUE(IsWindow(h));
    test::Click(h, {50, 5});
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(choices().empty());
    // y 20 is row 1. The heading counts in the numbering, so "nimi" is reported as 2, its place in
    // the whole list.
    test::Click(h, {50, 20});
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(choices(), (std::vector<Notice>{{kChoiceMade, 2, 77}}));
}

TEST_F(MenuClassTest, ATapChoosesAsAClickAndAStrayReleaseChoosesNothing) {
    MenuClass* m = open(items(4));
    const WindowHandle h = m->hwnd();
    // A release arriving without a press in the list (the click that opened it) is dropped.
    test::MouseUp(h, {50, 20});
    // The same stray release, this time through the message queue, as one left over from the
    // opening click would come.
    PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    test::RunUntilIdle();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(choices().empty());
    // 40 / 16 is row 2, which in an unscrolled list is item 3.
    test::Tap(h, {50, 40});
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(choices(), (std::vector<Notice>{{kChoiceMade, 3, 77}}));
}

// The information is looked up by the item's text among the keys of the lisäinfo block, and
// showing it leaves the list open.
TEST_F(MenuClassTest, F1ShowsTheItemsAdditionalInformation) {
    loadText("lisäinfo {\n nimi = \"Potilaan koko nimi\"\n}\nlisäinfo {\n syntymäaika = \"toinen lohko\"\n}\n");
    ChoiceList list;
    list.items = {{"nimi"}, {L1("syntymäaika")}};
    MenuClass* m = open(list);
    const WindowHandle h = m->hwnd();
    test::SendKey(h, VK_F1);
    EXPECT_TRUE(test::ShownMessageBoxes().empty()) << "nothing selected";
    test::SendKey(h, VK_DOWN);
    test::SendKey(h, VK_F1);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, "Potilaan koko nimi");
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "INFO");
    // Only the icon's bits are compared, so the box may carry other style flags.
    EXPECT_EQ(test::ShownMessageBoxes()[0].style & MB_ICONINFORMATION, static_cast<uint32_t>(MB_ICONINFORMATION));
    test::SendKey(h, VK_DOWN);
    test::SendKey(h, VK_F1);
    // The key for "syntymäaika" stands in the second block, so F1 finds nothing and the count
    // stays at one.
    EXPECT_EQ(test::ShownMessageBoxes().size(), 1u) << "only the first block of lisäinfo is read";
    EXPECT_TRUE(IsWindow(h));
}

}  // namespace
}  // namespace taskora
