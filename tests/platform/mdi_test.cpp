// The MDI frame: children inside its client, the Window commands, commands passed to the
// active child, the menu bar.
#include <gtest/gtest.h>

#include "platform/mdi.h"
#include "platform/menu.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using MdiTest = PlatformTest;

// Opens a real MDI frame with children, drives it with command numbers and focus changes, and
// checks the rectangles, handles and active child that result. The child class answers the closing
// question with a fixed yes or no, and notes the commands that reach it without claiming them. The
// Frame helper opens the windows and runs the queue empty, so that a test starts from a settled
// state. Nothing here deletes a window: children go with their frame, and the fixture's tear-down
// destroys the frame.
class Child : public Window {
public:
    explicit Child(bool mayClose = true) : Window(ClassNamed("Child")), m_mayClose(mayClose) {}
    bool canClose() override { return m_mayClose; }
    bool onCommand(int id) override {
        commands.push_back(static_cast<uint32_t>(id));
        return false;
    }
    std::vector<uint32_t> commands;

private:
    bool m_mayClose;
};

// Makes one child for each flag, which says whether that child lets itself be closed. Child 1
// stands at 10,10 and child 2 at 20,20, each 200 by 150, so neighbours overlap until they are
// tiled. The pointers in children are good only while those windows live.
struct Frame {
    MdiFrame* frame = new MdiFrame(ClassNamed("TaskoraFrame"));
    std::vector<Child*> children;
    explicit Frame(std::vector<bool> mayClose) {
        EXPECT_EQ(frame->create(nullptr, "Taskora", 0, 0, 800, 600), 1);
        int i = 0;
        for (bool allow : mayClose) {
            auto* c = new Child(allow);
            ++i;
            EXPECT_EQ(c->create(frame, "Lapsi " + std::to_string(i), 10 * i, 10 * i, 200, 150), 1);
            children.push_back(c);
        }
        RunUntilIdle();
    }
};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at 400 and one starting at 400 are side by side.
bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(MdiTest, TileLaysTheChildrenSideBySide) {
    Frame f({true, true, true, true});
    // Cascaded first: they overlap.
    EXPECT_TRUE(overlap(GetWindowRect(f.children[0]->hwnd()), GetWindowRect(f.children[1]->hwnd())));
    SendCommand(f.frame->hwnd(), CM_TILECHILDREN);
    Rect client = GetClientRect(f.frame->hwnd());
    int area = 0;
    for (size_t i = 0; i < f.children.size(); ++i) {
        Rect r = GetWindowRect(f.children[i]->hwnd());
        area += r.width() * r.height();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
        for (size_t j = i + 1; j < f.children.size(); ++j)
            EXPECT_FALSE(overlap(r, GetWindowRect(f.children[j]->hwnd()))) << i << " " << j;
    }
    // No two tiles overlap, so the sum counts nothing twice, and a total above nine tenths means
    // that the children really fill the client area.
    EXPECT_GT(area, client.width() * client.height() * 9 / 10);
    EXPECT_EQ(f.frame->children().size(), 4u);
}

TEST_F(MdiTest, CloseAllClosesEveryChildOnlyWhenAllAgree) {
    {
        // The first and third child would agree, yet they must survive the refusal of the second,
        // so nobody may be closed before all have been asked.
        Frame f({true, false, true});
        // The handles are copied while the windows live, so that the checks after closing need not
        // touch the Child objects.
        std::vector<WindowHandle> handles;
        for (auto* c : f.children) handles.push_back(c->hwnd());
        SendCommand(f.frame->hwnd(), CM_CLOSECHILDREN);
        for (WindowHandle h : handles) EXPECT_TRUE(IsWindow(h));
        // Destroying does not ask canClose(), so even the child that refused goes here.
        DestroyWindow(f.frame->hwnd());
        for (WindowHandle h : handles) EXPECT_FALSE(IsWindow(h));  // children go with the frame
    }
    Frame f({true, true, true});
    std::vector<WindowHandle> handles;
    for (auto* c : f.children) handles.push_back(c->hwnd());
    SendCommand(f.frame->hwnd(), CM_CLOSECHILDREN);
    for (WindowHandle h : handles) EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(f.frame->children().empty());
    EXPECT_TRUE(IsWindow(f.frame->hwnd()));
}

TEST_F(MdiTest, CommandsTheFrameDoesNotAnswerGoToTheActiveChild) {
    Frame f({true, true});
    SetFocus(f.children[0]->hwnd());
    RunUntilIdle();
    ASSERT_EQ(f.frame->activeChild(), f.children[0]->hwnd());
    SendCommand(f.frame->hwnd(), 101);
    EXPECT_EQ(f.children[0]->commands, (std::vector<uint32_t>{101}));
    EXPECT_TRUE(f.children[1]->commands.empty());
}

TEST_F(MdiTest, ClosingTheActiveChildActivatesTheOneActiveBeforeIt) {
    // Three children made in order; the user works in the second, opens a window over it
    // (the third) and closes that: the second is active again, not the first one made.
    Frame f({true, true, true});
    // The second and then the third child get the focus, with the queue run empty after each, so
    // that the frame has an order of activation which differs from going back to the first child
    // made.
    SetFocus(f.children[1]->hwnd());
    RunUntilIdle();
    SetFocus(f.children[2]->hwnd());
    RunUntilIdle();
    ASSERT_EQ(f.frame->activeChild(), f.children[2]->hwnd());
    CloseWindow(f.children[2]->hwnd());
    RunUntilIdle();
    EXPECT_EQ(f.frame->activeChild(), f.children[1]->hwnd());
    EXPECT_EQ(GetFocus(), f.children[1]->hwnd());
    // Closing a child that is not active changes nothing.
    CloseWindow(f.children[0]->hwnd());
    RunUntilIdle();
    EXPECT_EQ(f.frame->activeChild(), f.children[1]->hwnd());
}

TEST_F(MdiTest, MenuBarItemsPostTheirCommands) {
    Frame f({});
    Menu bar;
    Menu window;
    window.append("&Tile", CM_TILECHILDREN);
    window.append("C&lose All", CM_CLOSECHILDREN);
    bar.append("&Print", 801);
    bar.appendPopup("&Window", window);
    // Positions count from 0: &Print is 0 and the &Window pop-up is 1.
    f.frame->setWindowMenuPosition(1);
    EXPECT_EQ(SetMenu(f.frame->hwnd(), bar), 1);
    // The text is looked up through the bar into its pop-up and comes back with the ampersand
    // still in it.
    EXPECT_EQ(GetMenu(f.frame->hwnd()).textOf(CM_CLOSECHILDREN), "C&lose All");
    auto* plain = new Window;
    ASSERT_EQ(plain->create(nullptr, "plain"), 1);
    EXPECT_EQ(SetMenu(plain->hwnd(), bar), 0);  // only a frame carries a menu bar
}

}  // namespace
}  // namespace taskora::test
