// Windows and messages: order of sent and posted messages, dead handles, input through the
// adapter (keys, the keypad, clicks, taps), dropped mouse messages, pop-up menus and
// accelerators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/serial_port.h"
#include "platform/window.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

// Sends, posts and simulates input to windows that write down what reaches them, and compares
// those logs with the expected order. LoggingWindow notes raw numbered messages as Seen entries,
// with Shift and Control as they were at that moment, while TypedWindow notes which typed handler
// was called and with what values. A sent message is in the log when the call returns; a posted
// one needs RunUntilIdle() first. The main window and the accelerator table are shared by the
// whole platform, so a test that sets them also takes them back before it ends.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool shift;
    bool control;
};

// Logs the messages a test cares about, in the order handle() got them. It looks at the
// numbered messages themselves, as the adapter makes them, so it reads them before the
// typed handlers do.
class LoggingWindow : public Window {
public:
    // The base class wants the finished window class, so a lambda called on the spot fills in the
    // style before the base is constructed.
    explicit LoggingWindow(uint32_t classStyle = 0) : Window([&] {
        WindowClass c = ClassNamed("LoggingWindow");
        c.style = classStyle;
        return c;
    }()) {}

    // Messages outside the list, such as WM_KEYUP or WM_SIZE, go on without an entry, so the exact
    // logs in the tests count only what is listed here and numbers from WM_USER up. Whether noted
    // or not, a message continues to Window::handle().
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
            // GetKeyState() is negative while the key is held down, and it has to be asked now,
            // because the modifiers may be up again when the test reads the log.
            log.push_back({m.message, m.wParam, m.lParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
            break;
        default:
            if (m.message >= WM_USER) log.push_back({m.message, m.wParam, m.lParam, false, false});
            break;
        }
        // The entry for the outer message is already in the log, so the inner one follows it. The
        // inner number is WM_USER + 2 and does not come through this branch again, which ends the
        // nesting.
        if (m.message == WM_USER + 1) SendMessage(m.window, WM_USER + 2, m.wParam);  // sent from inside a handler
        return Window::handle(m);
    }

    std::vector<uint32_t> messages() const {
        std::vector<uint32_t> out;
        for (const auto& s : log) out.push_back(s.message);
        return out;
    }

    std::vector<Seen> log;
};

// Writes down which typed handler got a message and what it was given; every handler
// answers `handled`, and the default says when it was reached.
class TypedWindow : public Window {
public:
    // WM_USER + 3 is answered here and never gets to the base class, so it leaves neither a typed
    // entry nor a "default" one.
    long handle(const Message& m) override {
        if (m.message != WM_USER + 3) return Window::handle(m);
        log.push_back("own " + std::to_string(m.wParam));
        return 0;
    }

    // What the typed handlers return: with true the message ends there, with false the base class
    // goes on to defaultHandle(), which adds "default" behind the typed entry.
    bool handled = true;
    std::vector<std::string> log;

protected:
    bool onCreate() override { return note("create"); }
    bool onDestroy() override { return note("destroy"); }
    bool onSize(uintptr_t kind, Size c) override { return note("size " + n(kind) + " " + n(c.cx) + "x" + n(c.cy)); }
    bool onFocusGained() override { return note("focus gained"); }
    bool onFocusLost() override { return note("focus lost"); }
    bool onKeyDown(uint32_t vk) override { return note("key down " + n(vk)); }
    bool onChar(unsigned char ch) override { return note("char " + n(ch)); }
    bool onMouseDown(MouseButton b, Point at, MouseKeys k) override { return note("down " + mouse(b, at, k)); }
    bool onMouseUp(MouseButton b, Point at, MouseKeys k) override { return note("up " + mouse(b, at, k)); }
    bool onDoubleClick(MouseButton b, Point at, MouseKeys k) override { return note("double " + mouse(b, at, k)); }
    bool onMouseMove(Point at, MouseKeys k) override { return note("move " + point(at, k)); }
    bool onMouseWheel(int delta, Point at, MouseKeys k) override { return note("wheel " + n(delta) + " " + point(at, k)); }
    bool onCommand(int id) override { return note("command " + n(id)); }
    bool onControlNotify(int id, uint16_t code, WindowHandle control) override {
        return note("notify " + n(id) + " code " + n(code) + " from " + n(control));
    }
    bool onTimer(uintptr_t id) override { return note("timer " + n(id)); }
    bool onHScroll(int code, int pos, WindowHandle bar) override { return note("hscroll " + scroll(code, pos, bar)); }
    bool onVScroll(int code, int pos, WindowHandle bar) override { return note("vscroll " + scroll(code, pos, bar)); }
    bool onCommNotify(int port, uint16_t events) override { return note("comm " + n(port) + " events " + n(events)); }
    long defaultHandle(const Message& m) override {
        log.push_back("default");
        return Window::defaultHandle(m);
    }

private:
    // An unsigned char is promoted to int by to_string, so the letter 0xE4 is written as the
    // number 228.
    template <class T>
    static std::string n(T value) { return std::to_string(value); }
    static std::string point(Point at, MouseKeys k) { return n(at.x) + "," + n(at.y) + " keys " + n(k); }
    static std::string mouse(MouseButton b, Point at, MouseKeys k) {
        const char* name = b == MouseButton::Left ? "left " : b == MouseButton::Right ? "right " : "middle ";
        return name + point(at, k);
    }
    static std::string scroll(int code, int pos, WindowHandle bar) { return n(code) + " at " + n(pos) + " from " + n(bar); }
    // Notes first and answers afterwards, so the entry is there whether or not the message goes on
    // to the default.
    bool note(std::string what) {
        log.push_back(std::move(what));
        return handled;
    }
};

using MessagesTest = PlatformTest;

// Opening a window brings messages of its own. They are run through and cleared away, so that a
// test's log starts with what the test itself does. The fixture's tear-down destroys the window if
// the test has not.
LoggingWindow* openWindow(uint32_t classStyle = 0) {
    auto* w = new LoggingWindow(classStyle);
    EXPECT_EQ(w->create(nullptr, "Loki", 10, 10, 300, 200), 1);
    RunUntilIdle();
    w->log.clear();
    return w;
}

TEST_F(MessagesTest, StandardMessagesReachTheirTypedHandlersDecodedAndUnhandledOnesTheDefault) {
    struct Case {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        const char* typed;  // what the typed handler was given; null: no typed handler
    };
    // The values are packed as the messages carry them. 78 in the low word with EN_CHANGE (768) in
    // the high word is a notification because lParam names a control, 0x345 or 837; with lParam 0
    // the same message is a menu command. Signed halves must keep their sign: -5 travels as
    // 0xFFFB, and a wheel delta of -240 as 0xFF10. Key flags add up, so the left button (1) with
    // Control (8) gives 9. A null in the last column means that only the default may see the
    // message.
    const Case cases[] = {
        {"creation", WM_CREATE, 0, 0, "create"},
        {"destruction", WM_DESTROY, 0, 0, "destroy"},
        {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(320, 200), "size 2 320x200"},
        {"focus gained", WM_SETFOCUS, 0, 0, "focus gained"},
        {"focus lost", WM_KILLFOCUS, 0, 0, "focus lost"},
        {"key down", WM_KEYDOWN, VK_HOME, 1, "key down 36"},
        {"a letter above 127 stays above the control characters", WM_CHAR, 0xE4, 1, "char 228"},
        {"move left of the window, as under the capture", WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(-5, 7), "move -5,7 keys 4"},
        {"left down with Control", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(40, 30), "down left 40,30 keys 9"},
        {"right down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2), "down right 1,2 keys 2"},
        {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(3, 4), "down middle 3,4 keys 16"},
        {"left up", WM_LBUTTONUP, 0, MAKELPARAM(40, 30), "up left 40,30 keys 0"},
        {"right up", WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(5, 6), "up right 5,6 keys 4"},
        {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(7, 8), "up middle 7,8 keys 0"},
        {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(8, 9), "double left 8,9 keys 1"},
        {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(8, 9), "double right 8,9 keys 2"},
        {"middle double click", WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(8, 9), "double middle 8,9 keys 16"},
        {"menu or accelerator command", WM_COMMAND, 302, 0, "command 302"},
        {"control notification", WM_COMMAND, (uintptr_t{EN_CHANGE} << 16) | 78, 0x345, "notify 78 code 768 from 837"},
        {"timer", WM_TIMER, 7, 0, "timer 7"},
        {"thumb of a horizontal control", WM_HSCROLL, SB_THUMBTRACK | (300u << 16), 0x345, "hscroll 5 at 300 from 837"},
        {"line down on the own bar", WM_VSCROLL, SB_LINEDOWN, 0, "vscroll 1 at 0 from 0"},
        {"wheel towards the user", WM_MOUSEWHEEL, (uintptr_t{uint16_t(-240)} << 16) | MK_SHIFT, MAKELPARAM(12, 34),
         "wheel -240 12,34 keys 4"},
        {"serial port", WM_COMMNOTIFY, 2, MAKELPARAM(CN_RECEIVE | CN_EVENT, 0), "comm 2 events 5"},
        {"moved", WM_MOVE, 0, 0, nullptr},
        {"a key released", WM_KEYUP, VK_F1, 0xC0000001, nullptr},
        {"a system key", WM_SYSKEYDOWN, VK_F4, 1, nullptr},
        {"a private message the class does not take", WM_USER + 4, 1, 2, nullptr},
    };
    auto* w = new TypedWindow;
    ASSERT_EQ(w->create(nullptr, "Tyypit", 0, 0, 300, 200), 1);
    RunUntilIdle();
    // One window goes through all the cases twice. With handled false, the size case must log
    // "size 2 320x200" and then "default", whereas "moved" logs just "default" in both rounds.
    for (bool handled : {true, false}) {
        w->handled = handled;
        for (const Case& c : cases) {
            w->log.clear();
            // The answer is 0 whichever way the message went, so the log alone tells the two ways
            // apart.
            EXPECT_EQ(SendMessage(w->hwnd(), c.message, c.wParam, c.lParam), 0) << c.what;
            std::vector<std::string> expected;
            if (c.typed) expected.push_back(c.typed);
            if (!c.typed || !handled) expected.push_back("default");
            EXPECT_EQ(w->log, expected) << c.what << (handled ? ", handled" : ", not handled");
        }
    }
    // The class's own message stays its own, and the window still answers.
    w->log.clear();
    SendMessage(w->hwnd(), WM_USER + 3, 9);
    EXPECT_EQ(w->log, (std::vector<std::string>{"own 9"}));
    // WM_DESTROY was among the messages sent by hand. It only calls the handler; the window itself
    // must outlive it.
    EXPECT_TRUE(IsWindow(w->hwnd()));
}

TEST_F(MessagesTest, InputAndAcceleratorsArriveAtTheTypedHandlers) {
    auto* w = new TypedWindow;
    ASSERT_EQ(w->create(nullptr, "Tyypit", 0, 0, 300, 200), 1);
    RunUntilIdle();
    AcceleratorTable table({{FVIRTKEY, VK_F3, CM_EDITFINDNEXT}});
    SetMainWindow(w->hwnd());
    SetAccelerators(&table);
    w->log.clear();
    SendKey(w->hwnd(), VK_F3);  // an accelerator is a command, not a control's notification
    // The platform was given the address of a local table, so the table is taken back before it
    // goes out of scope. This also leaves the next key an ordinary one.
    SetAccelerators(nullptr);
    SetMainWindow(kNoWindow);
    SendKey(w->hwnd(), 'A', kShift);
    Click(w->hwnd(), {20, 10}, Button::Right);
    Wheel(w->hwnd(), {30, 40}, 1);  // no scroll bar: the wheel itself, where the pointer is
    // The handlers answer true here, so a "default" comes from a message without a typed handler:
    // the release of F3 and of A. Shift adds no line of its own, and one notch of the wheel is
    // 120.
    const std::vector<std::string> expected = {
        "command " + std::to_string(CM_EDITFINDNEXT), "default",  // the accelerator takes only the press
        "key down 65", "char 65", "default", "down right 20,10 keys 2", "up right 20,10 keys 2",
        "wheel 120 30,40 keys 0"};
    EXPECT_EQ(w->log, expected);
}

TEST_F(MessagesTest, AChosenRecordIsHandedOverAtOnceAndNeverQueued) {
    class Owner : public Window {
    public:
        long handle(const Message& m) override {
            if (m.message == kChosenRecord) records.push_back(ChosenRecordOf(m));
            return Window::handle(m);
        }
        std::vector<Node*> records;
    };
    auto* owner = new Owner;
    ASSERT_EQ(owner->create(nullptr, "Valikko"), 1);
    alignas(8) char storage[16] = {};
    Node* record = reinterpret_cast<Node*>(storage);  // only carried, never read
    SendChosenRecord(owner->hwnd(), record);
    EXPECT_EQ(owner->records, (std::vector<Node*>{record}));
    // The pointer alone is not enough: under another message number the same lParam must not be
    // taken for a record.
    EXPECT_EQ(ChosenRecordOf({owner->hwnd(), WM_USER + 7, 0, reinterpret_cast<intptr_t>(record)}), nullptr);
    EXPECT_EQ(SendChosenRecord(kNoWindow, record), 0);  // no owner: nobody gets it
    owner->records.clear();
    // Posted, the record could be freed by a server step before the message arrived.
#ifdef NDEBUG
    EXPECT_EQ(PostMessage(owner->hwnd(), kChosenRecord, 0, reinterpret_cast<intptr_t>(record)), 0);
#else
    // In this style the death test starts the test program afresh for the child process instead of
    // only forking, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PostMessage(owner->hwnd(), kChosenRecord, 0, reinterpret_cast<intptr_t>(record)), "never posted");
#endif
    // Emptying the queue shows that the refused message was not left in it.
    RunUntilIdle();
    EXPECT_TRUE(owner->records.empty());
    // The same number without a record is another window's notice and is posted as ever.
    EXPECT_EQ(PostMessage(owner->hwnd(), kChosenRecord), 1);
    RunUntilIdle();
    EXPECT_EQ(owner->records, (std::vector<Node*>{nullptr}));
}

TEST_F(MessagesTest, SentMessagesArriveAtOncePostedOnesLaterInOrder) {
    LoggingWindow* w = openWindow();
    PostMessage(w->hwnd(), WM_USER + 10, 1);
    PostMessage(w->hwnd(), WM_USER + 11, 2);
    // The two posted messages are still waiting. This one overtakes them, and its handler sends
    // WM_USER + 2 before returning, so both are in the log before the queue is touched.
    SendMessage(w->hwnd(), WM_USER + 1, 3);
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2}));
    RunUntilIdle();
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2, WM_USER + 10, WM_USER + 11}));
    // Entry 3 is WM_USER + 11, the second one posted, and it has kept its own wParam.
    EXPECT_EQ(w->log[3].wParam, 2u);
}

TEST_F(MessagesTest, ClosedWindowsHandleIsNoLongerAWindow) {
    LoggingWindow* w = openWindow();
    // The handle is copied now because the window must not be used through w once it has been
    // closed.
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
    // Return gives 13, but with Control it gives 10. The keypad's decimal key types a comma. Home,
    // F1 and Down type nothing, so their key press stands alone.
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
        // This is where the keypad differs from the main keys: VK_NUMPAD7 and '7' both type '7',
        // and only the key code of the press tells them apart.
        EXPECT_EQ(w->log[0].wParam, c.key);
        EXPECT_EQ(w->log[0].shift, c.shift);
        EXPECT_EQ(w->log[0].control, c.control);
        if (c.expectedChar < 0) {
            // The release of the key is not among the messages LoggingWindow notes, so a key that
            // types nothing leaves exactly one entry.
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
    // Both classes get four messages. The style only decides whether the second press arrives as
    // WM_LBUTTONDBLCLK or as another WM_LBUTTONDOWN.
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
        // The log of a real click is kept as the pattern, and the positions of the tap are
        // compared with it.
        std::vector<Seen> clicked = w->log;
        w->log.clear();
        Tap(w->hwnd(), {40, 30});
        // The tap follows the click at once and on the same spot, yet it must be a plain press
        // even with CS_DBLCLKS: a mouse click does not count as the first half of a double tap.
        ASSERT_EQ(w->messages(), click);
        for (size_t i = 0; i < clicked.size(); ++i) EXPECT_EQ(w->log[i].lParam, clicked[i].lParam);
        EXPECT_TRUE(w->log[0].wParam & MK_LBUTTON);
        w->log.clear();
        // One pixel off in both directions still counts as the same spot.
        Tap(w->hwnd(), {41, 31});
        EXPECT_EQ(w->messages(), c.second);
        // After a double tap the next is a first one again, and one far away is always.
        w->log.clear();
        Tap(w->hwnd(), {41, 31});
        // This tap would be the second of a pair, but it lies 159 pixels to the right and 119 down
        // from the last one, so it starts anew.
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
    // The log is not cleared before this, so the comparison below also shows that the earlier
    // input was dropped and not kept until the window was enabled again.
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
    // Only the two mouse messages go. WM_USER + 30, posted between them, keeps its place in the
    // queue.
    DiscardMouseMessages(w->hwnd());
    RunUntilIdle();
    EXPECT_EQ(w->messages(), (std::vector<uint32_t>{WM_USER + 30}));
    EXPECT_EQ(other->messages(), (std::vector<uint32_t>{WM_RBUTTONDOWN}));  // only w's were dropped
    PostMessage(other->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 7));
    // Without a handle the mouse messages of all windows are dropped. The log of the other window
    // therefore stays at the one entry it got earlier.
    DiscardMouseMessages();
    RunUntilIdle();
    EXPECT_EQ(other->messages().size(), 1u);
}

TEST_F(MessagesTest, PopupChoiceComesBackAsCommand) {
    LoggingWindow* w = openWindow();
    Menu menu;
    menu.append("Yksi", 301);
    menu.append("Kaksi", 302);
    // Nobody can pick from a menu in a headless run, so the choice is laid down before the menu is
    // shown. It serves for one menu only, and the second TrackPopupMenu() below finds none and
    // counts as dismissed.
    ScriptMenuChoice(302);
    // The menu is placed in screen coordinates, and the window stands away from the screen's
    // corner, so the client point has to be converted.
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
    // The key goes to one window and the command to another: the accelerator is looked up first,
    // and its WM_COMMAND goes to the main window wherever the user was typing.
    SendKey(typing->hwnd(), VK_DELETE, kShift);
    SendKey(typing->hwnd(), VK_F3);
    SendKey(typing->hwnd(), VK_DELETE);  // no accelerator without Shift: an ordinary key
    SetAccelerators(nullptr);
    SetMainWindow(kNoWindow);
    ASSERT_EQ(main->messages(), (std::vector<uint32_t>{WM_COMMAND, WM_COMMAND}));
    EXPECT_EQ(main->log[0].wParam, CM_EDITCUT);
    EXPECT_EQ(main->log[1].wParam, CM_EDITFINDNEXT);
    // The single entry is the Delete without Shift. The presses of the two accelerators must not
    // show up here as keys as well.
    ASSERT_EQ(typing->messages(), (std::vector<uint32_t>{WM_KEYDOWN}));
    EXPECT_EQ(typing->log[0].wParam, VK_DELETE);
}

TEST_F(MessagesTest, SizeFocusAndDestroyAreSentToTheWindow) {
    class Watcher : public Window {
    public:
        bool onSize(uintptr_t, Size client) override {
            sizes.push_back(client);
            return true;
        }
        bool onFocusGained() override {
            ++focus;
            return true;
        }
        bool onFocusLost() override {
            --focus;
            return true;
        }
        bool onDestroy() override {
            ++*destroyed;
            return true;
        }
        bool onCreate() override {
            ++created;
            return true;
        }
        std::vector<Size> sizes;
        // The focus count goes up on gaining and down on losing, so it is 1 only while the window
        // has the focus, and a lost or doubled message would leave it off.
        int focus = 0, created = 0;
        // Points to a counter in the test, because the window is gone by the time the count is
        // read. It must be set before the window can be destroyed.
        int* destroyed = nullptr;
    };
    int destroyed = 0;
    auto* a = new Watcher;
    a->destroyed = &destroyed;
    ASSERT_EQ(a->create(nullptr, "A", 0, 0, 200, 100), 1);
    // onCreate() has run by the time create() returns, without the queue being run.
    EXPECT_EQ(a->created, 1);
    MoveWindow(a->hwnd(), 0, 0, 260, 140);
    RunUntilIdle();
    ASSERT_FALSE(a->sizes.empty());
    EXPECT_EQ(a->sizes.back(), (Size{260, 140}));
    // The client area has the full size given to MoveWindow(), so nothing is taken off for a
    // border or title bar.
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
    // Both notices arrived within the DestroyWindow() calls, as the queue has not been run since.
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
    // CloseWindow() asks canClose() and leaves the window alone on a refusal. The handle was saved
    // so that it can still be tested after the second call, which succeeds.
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
                // Posted and not sent, so that the loop gets a turn between the destruction and
                // the request to quit. If the main window was the one destroyed, the loop should
                // end with 0 before 99 is ever asked for.
                PostMessage(m.window, WM_USER + 2);
            }
            if (m.message == WM_USER + 2) QuitMessageLoop(99);
            return Window::handle(m);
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
            // The request for 99 is already waiting when the loop starts, so a result of 0 shows
            // that the loss of the main window counts before the queue does.
            PostMessage(helperHandle, WM_USER + 2);
        } else {
            PostMessage(helperHandle, WM_USER + 1, victim);
        }
        EXPECT_EQ(RunMessageLoop(), c.expected) << c.what;
        // Destroying the main window also clears the platform's note of it, while the loss of
        // another window leaves it as it was.
        EXPECT_EQ(MainWindow(), c.destroyMain ? kNoWindow : mainHandle) << c.what;
        SetMainWindow(kNoWindow);
        for (WindowHandle h : {mainHandle, otherHandle, helperHandle}) DestroyWindow(h);
        // The loop may have ended with WM_USER + 2 still queued. The helper is destroyed first, so
        // the message finds no window here and cannot end the loop of the next case.
        RunUntilIdle();
    }
}

}  // namespace
}  // namespace taskora::test
