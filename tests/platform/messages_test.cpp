// Windows and messages: order of sent and posted messages, dead handles, input through the
// adapter (keys, the keypad, clicks, taps), dropped mouse messages, pop-up menus and
// accelerators.
#include <gtest/gtest.h>

#include <vector>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool shift;
    bool control;
};

// Logs the messages a test cares about, in the order handle() got them.
class LoggingWindow : public Window {
public:
    explicit LoggingWindow(uint32_t classStyle = 0) : Window([&] {
        WindowClass c = ClassNamed("LoggingWindow");
        c.style = classStyle;
        return c;
    }()) {}

    long handle(const Message& m) override {
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_COMMAND:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_SYSCOMMAND:
            log.push_back({m.message, m.wParam, m.lParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
            break;
        default:
            if (m.message >= WM_USER) log.push_back({m.message, m.wParam, m.lParam, false, false});
            break;
        }
        if (m.message == WM_USER + 1) SendMessage(m.window, WM_USER + 2, m.wParam);  // sent from inside a handler
        return defaultHandle(m);
    }

    std::vector<uint32_t> messages() const {
        std::vector<uint32_t> out;
        for (const auto& s : log) out.push_back(s.message);
        return out;
    }

    std::vector<Seen> log;
};

using MessagesTest = PlatformTest;

LoggingWindow* openWindow(uint32_t classStyle = 0) {
    auto* w = new LoggingWindow(classStyle);
    EXPECT_EQ(w->create(nullptr, "Loki", 10, 10, 300, 200), 1);
    RunUntilIdle();
    w->log.clear();
    return w;
}

TEST_F(MessagesTest, SentMessagesArriveAtOncePostedOnesLaterInOrder) {
    LoggingWindow* w = openWindow();
    PostMessage(w->hwnd(), WM_USER + 10, 1);
    PostMessage(w->hwnd(), WM_USER + 11, 2);
    SendMessage(w->hwnd(), WM_USER + 1, 3);
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2}));
    RunUntilIdle();
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 10, WM_USER + 11}));
    EXPECT_EQ(w->log[3].wParam, 2u);
}

TEST_F(MessagesTest, ClosedWindowsHandleIsNoLongerAWindow) {
    LoggingWindow* w = openWindow();
    WindowHandle h = w->hwnd();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(WindowFromHandle(h), w);
    PostMessage(h, WM_USER + 20);
    CloseWindow(h);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(WindowFromHandle(h), nullptr);
    RunUntilIdle();  // the message posted before the close finds no window and is dropped
    EXPECT_EQ(SendMessage(h, WM_USER + 21), 0);
    EXPECT_EQ(PostMessage(h, WM_USER + 22), 0);
    // Handles are not reused: a new window never answers to the old one.
    LoggingWindow* other = openWindow();
    EXPECT_NE(other->hwnd(), h);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(MessagesTest, KeysArriveAsKeyDownAndCharWithShiftAndControlState) {
    struct Case {
        uint32_t key;
        unsigned modifiers;
        int expectedChar;  // -1: no WM_CHAR
        bool shift;
        bool control;
    };
    const Case cases[] = {
        {'A', kNone, 'a', false, false},  {'A', kShift, 'A', true, false},
        {VK_RETURN, kNone, 13, false, false}, {VK_RETURN, kControl, 10, false, true},
        {VK_HOME, kNone, -1, false, false}, {VK_F1, kShift, -1, true, false},
        {VK_DOWN, kControl, -1, false, true}, {VK_ESCAPE, kNone, 27, false, false},
        // The keypad's keys are told apart from the main keys that type the same.
        {VK_NUMPAD7, kNone, '7', false, false}, {'7', kNone, '7', false, false},
        {VK_NUMPAD0, kNone, '0', false, false}, {VK_NUMPAD9, kNone, '9', false, false},
        {VK_SUBTRACT, kNone, '-', false, false}, {VK_OEM_MINUS, kNone, '-', false, false},
        {VK_ADD, kNone, '+', false, false}, {VK_OEM_PLUS, kNone, '+', false, false},
        {VK_DECIMAL, kNone, ',', false, false}, {VK_OEM_COMMA, kNone, ',', false, false},
        {VK_MULTIPLY, kNone, '*', false, false}, {VK_DIVIDE, kNone, '/', false, false},
    };
    LoggingWindow* w = openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        w->log.clear();
        SendKey(w->hwnd(), c.key, c.modifiers);
        ASSERT_GE(w->log.size(), 1u);
        EXPECT_EQ(w->log[0].message, WM_KEYDOWN);
        EXPECT_EQ(w->log[0].wParam, c.key);
        EXPECT_EQ(w->log[0].shift, c.shift);
        EXPECT_EQ(w->log[0].control, c.control);
        if (c.expectedChar < 0) {
            EXPECT_EQ(w->log.size(), 1u);
        } else {
            ASSERT_EQ(w->log.size(), 2u);
            EXPECT_EQ(w->log[1].message, WM_CHAR);
            EXPECT_EQ(w->log[1].wParam, static_cast<uintptr_t>(c.expectedChar));
        }
    }
}

TEST_F(MessagesTest, DoubleClicksOnlyForClassesThatAskForThem) {
    struct Case {
        uint32_t classStyle;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {CS_DBLCLKS, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        LoggingWindow* w = openWindow(c.classStyle);
        DoubleClick(w->hwnd(), {40, 30});
        EXPECT_EQ(w->messages(), c.expected);
        ASSERT_FALSE(w->log.empty());
        EXPECT_EQ(LOSHORT(w->log[0].lParam), 40);
        EXPECT_EQ(HISHORT(w->log[0].lParam), 30);
        EXPECT_TRUE(w->log[0].wParam & MK_LBUTTON);
        DestroyWindow(w->hwnd());
    }
}

TEST_F(MessagesTest, TapsArriveAsTheClicksTheyStandFor) {
    const std::vector<uint32_t> click = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    struct Case {
        uint32_t classStyle;
        std::vector<uint32_t> second;  // a second tap at once, on the same spot
    };
    const Case cases[] = {
        {CS_DBLCLKS, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {0, click},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classStyle);
        LoggingWindow* w = openWindow(c.classStyle);
        Click(w->hwnd(), {40, 30});
        std::vector<Seen> clicked = w->log;
        w->log.clear();
        Tap(w->hwnd(), {40, 30});
        ASSERT_EQ(w->messages(), click);
        for (size_t i = 0; i < clicked.size(); ++i) EXPECT_EQ(w->log[i].lParam, clicked[i].lParam);
        EXPECT_TRUE(w->log[0].wParam & MK_LBUTTON);
        w->log.clear();
        Tap(w->hwnd(), {41, 31});
        EXPECT_EQ(w->messages(), c.second);
        // After a double tap the next is a first one again, and one far away is always.
        w->log.clear();
        Tap(w->hwnd(), {41, 31});
        Tap(w->hwnd(), {200, 150});
        EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
        ASSERT_EQ(w->log.size(), 4u);
        EXPECT_EQ(LOSHORT(w->log[3].lParam), 200);
        EXPECT_EQ(HISHORT(w->log[3].lParam), 150);
        DestroyWindow(w->hwnd());
    }
}

TEST_F(MessagesTest, ADisabledWindowTakesNoInput) {
    LoggingWindow* w = openWindow();
    EnableWindow(w->hwnd(), false);
    Click(w->hwnd(), {10, 10});
    SendKey(w->hwnd(), 'A');
    Tap(w->hwnd(), {10, 10});
    EXPECT_TRUE(w->log.empty());
    SendMessage(w->hwnd(), WM_USER + 50);  // messages of the program still arrive
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 50}));
    EnableWindow(w->hwnd(), true);
    Click(w->hwnd(), {10, 10});
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 50, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(MessagesTest, DiscardedMouseMessagesNeverArrive) {
    LoggingWindow* w = openWindow();
    LoggingWindow* other = openWindow();
    PostMessage(w->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessage(w->hwnd(), WM_USER + 30);
    PostMessage(w->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessage(other->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 7));
    DiscardMouseMessages(w->hwnd());
    RunUntilIdle();
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 30}));
    EXPECT_EQ(other->messages(), (std::vector<uint32_t>{WM_RBUTTONDOWN}));  // only w's were dropped
    PostMessage(other->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 7));
    DiscardMouseMessages();
    RunUntilIdle();
    EXPECT_EQ(other->messages().size(), 1u);
}

TEST_F(MessagesTest, PopupChoiceComesBackAsCommand) {
    LoggingWindow* w = openWindow();
    Menu menu;
    menu.append("Yksi", 301);
    menu.append("Kaksi", 302);
    ScriptMenuChoice(302);
    Point at = ClientToScreen(w->hwnd(), {20, 20});
    EXPECT_EQ(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, w->hwnd()), 1);
    RunUntilIdle();
    ASSERT_EQ(w->messages(), (std::vector<uint32_t>{WM_COMMAND}));
    EXPECT_EQ(w->log[0].wParam, 302u);
    ASSERT_EQ(ShownMenus().size(), 1u);
    EXPECT_EQ(ShownMenus()[0].menu.textOf(301), "Yksi");
    EXPECT_EQ(ShownMenus()[0].at, at);
    // Dismissed: nothing comes back.
    EXPECT_EQ(TrackPopupMenu(menu, 0, at.x, at.y, w->hwnd()), 0);
    RunUntilIdle();
    EXPECT_EQ(w->log.size(), 1u);
}

TEST_F(MessagesTest, AcceleratorsTurnKeysIntoCommandsForTheMainWindow) {
    LoggingWindow* main = openWindow();
    LoggingWindow* typing = openWindow();
    AcceleratorTable table({{FVIRTKEY | FSHIFT, VK_DELETE, CM_EDITCUT}, {FVIRTKEY, VK_F3, CM_EDITFINDNEXT}});
    SetMainWindow(main->hwnd());
    SetAccelerators(&table);
    SendKey(typing->hwnd(), VK_DELETE, kShift);
    SendKey(typing->hwnd(), VK_F3);
    SendKey(typing->hwnd(), VK_DELETE);  // no accelerator without Shift: an ordinary key
    SetAccelerators(nullptr);
    SetMainWindow(kNoWindow);
    ASSERT_EQ(main->messages(), (std::vector<uint32_t>{WM_COMMAND, WM_COMMAND}));
    EXPECT_EQ(main->log[0].wParam, CM_EDITCUT);
    EXPECT_EQ(main->log[1].wParam, CM_EDITFINDNEXT);
    ASSERT_EQ(typing->messages(), (std::vector<uint32_t>{WM_KEYDOWN}));
    EXPECT_EQ(typing->log[0].wParam, VK_DELETE);
}

TEST_F(MessagesTest, SizeFocusAndDestroyAreSentToTheWindow) {
    class Watcher : public Window {
    public:
        long handle(const Message& m) override {
            switch (m.message) {
            case WM_SIZE: sizes.push_back({LOWORD(m.lParam), HIWORD(m.lParam)}); break;
            case WM_SETFOCUS: ++focus; break;
            case WM_KILLFOCUS: --focus; break;
            case WM_DESTROY: ++*destroyed; break;
            case WM_CREATE: ++created; break;
            default: break;
            }
            return defaultHandle(m);
        }
        std::vector<Size> sizes;
        int focus = 0, created = 0;
        int* destroyed = nullptr;
    };
    int destroyed = 0;
    auto* a = new Watcher;
    a->destroyed = &destroyed;
    ASSERT_EQ(a->create(nullptr, "A", 0, 0, 200, 100), 1);
    EXPECT_EQ(a->created, 1);
    MoveWindow(a->hwnd(), 0, 0, 260, 140);
    RunUntilIdle();
    ASSERT_FALSE(a->sizes.empty());
    EXPECT_EQ(a->sizes.back(), (Size{260, 140}));
    EXPECT_EQ(GetClientRect(a->hwnd()), (Rect{0, 0, 260, 140}));
    auto* b = new Watcher;
    b->destroyed = &destroyed;
    ASSERT_EQ(b->create(nullptr, "B", 300, 0, 200, 100), 1);
    SetFocus(a->hwnd());
    RunUntilIdle();
    EXPECT_EQ(GetFocus(), a->hwnd());
    EXPECT_EQ(a->focus, 1);
    SetFocus(b->hwnd());
    RunUntilIdle();
    EXPECT_EQ(a->focus, 0);
    EXPECT_EQ(b->focus, 1);
    EXPECT_EQ(FindWindow("", "B"), b->hwnd());
    DestroyWindow(a->hwnd());
    DestroyWindow(b->hwnd());
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(FindWindow("", "B"), kNoWindow);
}

TEST_F(MessagesTest, SystemCommandMaximisesAndCanCloseMayRefuse) {
    class Stubborn : public Window {
    public:
        bool canClose() override { return allow; }
        bool allow = false;
    };
    auto* w = new Stubborn;
    ASSERT_EQ(w->create(nullptr, "Stubborn", 0, 0, 200, 100), 1);
    SendMessage(w->hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE);
    RunUntilIdle();
    EXPECT_TRUE(IsZoomed(w->hwnd()));
    WindowHandle h = w->hwnd();
    CloseWindow(h);
    EXPECT_TRUE(IsWindow(h));
    w->allow = true;
    CloseWindow(h);
    EXPECT_FALSE(IsWindow(h));
}

// The loop ends with the main window however it goes; the helper asks for a quit with
// its own code one message later, so a loop that ignored the main window ends with 99.
TEST_F(MessagesTest, DestroyingTheMainWindowEndsTheMessageLoop) {
    class Helper : public Window {
    public:
        long handle(const Message& m) override {
            if (m.message == WM_USER + 1) {
                DestroyWindow(static_cast<WindowHandle>(m.wParam));
                PostMessage(m.window, WM_USER + 2);
            }
            if (m.message == WM_USER + 2) QuitMessageLoop(99);
            return defaultHandle(m);
        }
    };
    struct Case {
        const char* what;
        bool destroyMain;    // false: an ordinary window goes and the loop carries on
        bool beforeTheLoop;  // destroyed before RunMessageLoop is called
        int expected;
    };
    const Case cases[] = {
        {"main window destroyed in the loop", true, false, 0},
        {"main window destroyed before the loop", true, true, 0},
        {"another window destroyed", false, false, 99},
    };
    for (const Case& c : cases) {
        auto* main = new Window(ClassNamed("MainOne"));
        auto* other = new Window(ClassNamed("OtherOne"));
        auto* helper = new Helper;
        ASSERT_EQ(main->create(nullptr, "Main"), 1);
        ASSERT_EQ(other->create(nullptr, "Other"), 1);
        ASSERT_EQ(helper->create(nullptr, "Helper"), 1);
        WindowHandle mainHandle = main->hwnd(), otherHandle = other->hwnd(), helperHandle = helper->hwnd();
        SetMainWindow(mainHandle);
        WindowHandle victim = c.destroyMain ? mainHandle : otherHandle;
        if (c.beforeTheLoop) {
            DestroyWindow(victim);
            PostMessage(helperHandle, WM_USER + 2);
        } else {
            PostMessage(helperHandle, WM_USER + 1, victim);
        }
        EXPECT_EQ(RunMessageLoop(), c.expected) << c.what;
        EXPECT_EQ(MainWindow(), c.destroyMain ? kNoWindow : mainHandle) << c.what;
        SetMainWindow(kNoWindow);
        for (WindowHandle h : {mainHandle, otherHandle, helperHandle}) DestroyWindow(h);
        RunUntilIdle();
    }
}

}  // namespace
}  // namespace taskora::test
