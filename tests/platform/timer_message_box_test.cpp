// The window-less timer and modal message boxes, and how the two meet: a box opened by a
// tick lets the next tick in.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/error_log.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using TimerTest = PlatformTest;
using MessageBoxTest = PlatformTest;

TEST_F(TimerTest, TicksArriveFromTheMessageLoopUntilKilled) {
    int ticks = 0;
    uint32_t lastMessage = 0;
    uintptr_t id = SetTimer(kNoWindow, 0, 5, [&](WindowHandle w, uint32_t m, uintptr_t, uint32_t) {
        ++ticks;
        lastMessage = m;
        EXPECT_EQ(w, kNoWindow);
    });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(lastMessage, WM_TIMER);
    EXPECT_EQ(KillTimer(kNoWindow, id), 1);
    EXPECT_EQ(KillTimer(kNoWindow, id), 0);
    int after = ticks;
    RunUntilIdle();
    EXPECT_EQ(ticks, after);
}

TEST_F(TimerTest, WindowTimersPostWmTimerAndEndWithTheirWindow) {
    class Clock : public Window {
    public:
        bool onTimer(uintptr_t id) override {
            ids.push_back(id);
            return true;
        }
        std::vector<uintptr_t> ids;
    };
    auto* w = new Clock;
    ASSERT_EQ(w->create(nullptr, "Kello"), 1);
    EXPECT_EQ(SetTimer(w->hwnd(), 7, 5), 7u);
    EXPECT_TRUE(RunUntil([&] { return w->ids.size() >= 2; }));
    EXPECT_EQ(w->ids[0], 7u);
    // A slow window timer's tick brought forward by the test support.
    EXPECT_EQ(SetTimer(w->hwnd(), 8, 100000), 8u);
    FireTimer(8);
    RunUntilIdle();
    EXPECT_NE(std::find(w->ids.begin(), w->ids.end(), 8u), w->ids.end());
    size_t before = ActiveTimers().size();
    DestroyWindow(w->hwnd());
    EXPECT_EQ(ActiveTimers().size(), before - 2);
    EXPECT_EQ(SetTimer(12345, 1, 5), 0u);  // not a window
}

TEST_F(TimerTest, NoMoreThanThirtyTwoTimers) {
    std::vector<uintptr_t> ids;
    for (int i = 0; i < 40; ++i) {
        uintptr_t id = SetTimer(kNoWindow, 0, 100000, [](WindowHandle, uint32_t, uintptr_t, uint32_t) {});
        if (!id) break;
        ids.push_back(id);
    }
    EXPECT_EQ(ids.size(), 32u);
    for (uintptr_t id : ids) KillTimer(kNoWindow, id);
    EXPECT_NE(SetTimer(kNoWindow, 0, 100000, [](WindowHandle, uint32_t, uintptr_t, uint32_t) {}), 0u);
    for (uintptr_t id : ActiveTimers()) KillTimer(kNoWindow, id);
}

// The program's own tick guard, as its timer procedure keeps it.
struct GuardedTick {
    int idle = 1;
    int entered = 0;
    int answers = 0;
    void operator()() {
        if (idle != 1) {
            MessageBeep(-1);
            return;
        }
        idle = 0;
        ++entered;
        answers += MessageBox(kNoWindow, "Yhteys katkesi", "Modeemi", MB_YESNO | MB_ICONQUESTION) == IDYES;
        idle = 1;
    }
};

TEST_F(TimerTest, ATickThatOpensABoxIsEnteredAgainByTheNextTick) {
    GuardedTick tick;
    uintptr_t id = SetTimer(kNoWindow, 0, 100000, [&](WindowHandle, uint32_t, uintptr_t, uint32_t) { tick(); });
    // While the first tick's box is open, the loop delivers the next tick.
    ScriptMessageBox(IDYES, [&] { FireTimer(id); });
    FireTimer(id);
    EXPECT_EQ(tick.entered, 1);
    EXPECT_EQ(tick.answers, 1);
    EXPECT_EQ(BeepCount(), 1);
    EXPECT_EQ(tick.idle, 1);
    KillTimer(kNoWindow, id);
}

TEST_F(TimerTest, RealTicksComeInWhileABoxOfATickWaits) {
    GuardedTick tick;
    uintptr_t id = SetTimer(kNoWindow, 0, 5, [&](WindowHandle, uint32_t, uintptr_t, uint32_t) { tick(); });
    // The user reads the box while the loop runs on: later ticks arrive and beep.
    ScriptMessageBox(IDNO, [&] { EXPECT_TRUE(RunUntil([] { return BeepCount() >= 2; })); });
    ASSERT_TRUE(RunUntil([&] { return tick.entered >= 1 && tick.idle == 1; }));
    KillTimer(kNoWindow, id);
    EXPECT_GE(BeepCount(), 2);
    EXPECT_EQ(ShownMessageBoxes().size(), static_cast<size_t>(tick.entered));  // every entered tick asked once
}

TEST_F(MessageBoxTest, ScriptedAnswersAreReturnedAndTheBoxesRecorded) {
    struct Case {
        uint32_t style;
        int scripted;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_ICONSTOP, IDYES},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
        {MB_OK | MB_ICONINFORMATION, IDOK},
    };
    for (const Case& c : cases) ScriptMessageBox(c.scripted);
    int i = 0;
    for (const Case& c : cases) {
        std::string text = "Haluatko jatkaa " + std::to_string(i++);
        EXPECT_EQ(MessageBox(kNoWindow, text, "TASKORA", c.style), c.scripted);
    }
    ASSERT_EQ(ShownMessageBoxes().size(), 4u);
    EXPECT_EQ(ShownMessageBoxes()[1].text, "Haluatko jatkaa 1");
    EXPECT_EQ(ShownMessageBoxes()[1].caption, "TASKORA");
    EXPECT_EQ(ShownMessageBoxes()[1].style, MB_YESNO | MB_ICONSTOP);
    EXPECT_EQ(ShownMessageBoxes()[2].answer, IDRETRY);
}

TEST_F(MessageBoxTest, UnscriptedHeadlessBoxesAnswerTheDefaultButtonAndAreLogged) {
    ASSERT_EQ(UseErrorLog(dir() + "/log.txt"), 1);
    struct Case {
        uint32_t style;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON3, IDOK},  // a default beyond the buttons falls back to the first
    };
    for (const Case& c : cases) EXPECT_EQ(MessageBox(kNoWindow, "Ohjelman lopetus", "Lopetus", c.style), c.expected);
    UseErrorLog("");
    const std::string log = logText();
    EXPECT_NE(log.find("Ohjelman lopetus"), std::string::npos);
    EXPECT_NE(log.find("Lopetus"), std::string::npos);
    EXPECT_NE(log.find(" -> 7\r\n"), std::string::npos) << log;  // one CR LF line per box, with its answer
}

}  // namespace
}  // namespace taskora::test
