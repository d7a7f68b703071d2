// The "Comm" window on a real pseudo-terminal pair: the test plays the total station on the
// far end. Records reach the survey points and the map as they arrive, what is typed goes
// out on the line, and a port without its settings shows nothing.
#include "output/link/comm_window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/app_context.h"
#include "output/survey/survey_points.h"
#include "platform/caret.h"
#include "platform/mdi.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "shell/main_frame.h"
#include "shell/shell_hooks.h"
#include "tests/support/pty/pty_pair.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Stands for the map: counts the refits it is told to make.
class MapStandIn : public Window {
public:
    long handle(const Message& m) override {
        // Returning 0 here ends the message. The count is compared with the number of finished
        // records, so one refit for a whole burst would show as too few.
        if (m.message == kDataChangedMessage) {
            ++refits;
            return 0;
        }
        return Window::handle(m);
    }
    int refits = 0;
};

class CommWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The skip leaves SetUp before anything is opened, but TearDown still runs; that is why
        // m_station starts at -1 and is tested before the close.
        if (!test::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        // The process id keeps test processes that run side by side from using the same device
        // names.
        const std::string own = std::to_string(::getpid());
        ASSERT_TRUE(m_pty.start(path("ttyWorkbench" + own), path("ttyStation" + own)));
        UserProfile().set("portdevices", "COM1", m_pty.first());
        UserProfile().set("portdevices", "COM2", path("no-such-device"));
        // The port is opened through its portdevices entry and set up from this one, whose key
        // carries a colon. Without it the port opens but stays unconfigured.
        UserProfile().set("ports", "COM1:", "9600,n,8,1");
        // O_NONBLOCK makes a read with nothing waiting return at once, so receive() can go on
        // running the message loop between tries; O_NOCTTY keeps the line from becoming the test's
        // controlling terminal.
        m_station = ::open(m_pty.second().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_station, 0);
        m_frame = openMdiFrame();
        ASSERT_NE(m_frame, nullptr);
        RegisterCommWindow();
    }
    void TearDown() override {
        ShellTest::TearDown();
        if (m_station >= 0) ::close(m_station);
        m_pty.stop();
        // The points hang on App(), which outlives the fixture, so the result is stored back
        // rather than leaving a pointer to released points.
        App().SurveyPoints = ReleaseChain(App().SurveyPoints);
    }

    CommWindow* open(const char* port, int* status) {
        const WindowHandle comm = ShellHooks().commWindow(m_frame->hwnd(), port, status);
        keep(comm);
        test::RunUntilIdle();
        return static_cast<CommWindow*>(WindowFromHandle(comm));
    }
    // A write on a non-blocking line may take less than it was given, so the count is checked. The
    // assertion leaves only this helper; the test itself goes on.
    void send(const std::string& bytes) { ASSERT_EQ(::write(m_station, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::string receive(size_t wanted) {
        std::string got;
        // Gathers until enough has come or RunUntil gives up, and then returns what there is; a
        // short or longer answer shows up in the caller's comparison.
        test::RunUntil([&] {
            char buffer[256];
            ssize_t n = ::read(m_station, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, size_t(n));
            return got.size() >= wanted;
        });
        return got;
    }

    test::PtyPair m_pty;
    int m_station = -1;
    MdiFrame* m_frame = nullptr;
};

// The texts the window drew, one character each, joined.
std::string drawnText(WindowHandle window) {
    std::string text;
    if (DrawRecording* r = test::Recording(window))
        for (const std::string& t : r->texts()) text += t;
    return text;
}

TEST_F(CommWindowTest, LiveRecordsBecomePointsAndTellTheMapAtOnce) {
    int status = -99;
    CommWindow* comm = open("COM1", &status);
    ASSERT_NE(comm, nullptr);
    EXPECT_GE(status, 0);
    EXPECT_EQ(GetWindowText(comm->hwnd()), "Comm");
    EXPECT_EQ(comm->port().configured(), 1);
    auto* map = new MapStandIn;
    ASSERT_EQ(map->create(m_frame, "Kartta"), 1);
    keep(map->hwnd());
    App().MapWindowHandle = map->hwnd();
    test::StartRecording(comm->hwnd());

    // The first record arrives in two parts; the second follows in the same burst as the
    // start of a third.
    send("5=101\r\n4=3\r\n37=6650.125\r\n");
    // Waits until the first part has reached the terminal; without this the count of 0 below could
    // just mean that nothing had arrived yet.
    ASSERT_TRUE(test::RunUntil([&] { return comm->terminal().recordLength() > 0; }));
    EXPECT_EQ(CountSurveyPoints(App().SurveyPoints), 0) << "nothing before its '>'";
    send("38=2480.5\r\n39=12.25\r\n>5=102\r\n37=6651\r\n38=2481\r\n>5=103\r\n");
    ASSERT_TRUE(test::RunUntil([&] { return CountSurveyPoints(App().SurveyPoints) == 2; }));
    EXPECT_EQ(map->refits, 2);
    // The first record's lines give the fields: 5 the number, 4 the type, 37, 38 and 39 the
    // coordinates x, y and z, with 38 and 39 coming from the second send.
    SurveyPoint* first = FirstSurveyPoint(App().SurveyPoints);
    EXPECT_EQ(first->pointNumber, 101);
    EXPECT_EQ(first->pointType, 3);
    EXPECT_DOUBLE_EQ(first->x, 6650.125);
    EXPECT_DOUBLE_EQ(first->y, 2480.5);
    EXPECT_DOUBLE_EQ(first->z, 12.25);
    EXPECT_STREQ(comm->terminal().recordText(), "5=103\r\n");
    EXPECT_NE(drawnText(comm->hwnd()).find("5=1014=337=6650.125"), std::string::npos) << "what arrives is shown";

    // An instrument that never ends its record: dropped, and the window goes on.
    send(std::string(1500, '7') + ">5=104\r\n38=1\r\n>");
    ASSERT_TRUE(test::RunUntil([&] { return CountSurveyPoints(App().SurveyPoints) == 3; }));
    SurveyPoint* third = NextSurveyPoint(NextSurveyPoint(first));
    EXPECT_EQ(third->pointNumber, 104);
    EXPECT_NE(log().find("was dropped"), std::string::npos);

    // A long session scrolls: the pen stays inside the window and the last line shows.
    std::string lines;
    // The sixty lines and the closing 5=105 make 717 characters before the '>', few enough to stay
    // one record and add one point.
    for (int i = 0; i < 60; ++i) lines += "21=" + std::to_string(i) + ".0000\r\n";
    send(lines + "5=105\r\n>");
    ASSERT_TRUE(test::RunUntil([&] { return CountSurveyPoints(App().SurveyPoints) == 4; }));
    const Rect client = GetClientRect(comm->hwnd());
    EXPECT_LT(comm->terminal().pen().y, client.height());
    EXPECT_GT(comm->terminal().pen().y, client.height() / 2);
    EXPECT_FALSE(test::Recording(comm->hwnd())->ofKind(DrawRecord::Scroll).empty());
}

TEST_F(CommWindowTest, TypingGoesOutOnTheLineAndHomeClears) {
    int status = -99;
    CommWindow* comm = open("COM1", &status);
    ASSERT_NE(comm, nullptr);
    SetFocus(comm->hwnd());
    test::RunUntilIdle();
    const CaretState caret = GetCaretState();
    EXPECT_EQ(caret.owner, comm->hwnd());
    EXPECT_EQ(caret.rect.width(), 1);
    EXPECT_EQ(caret.rect.height(), 14);
    test::SendChars(comm->hwnd(), "U1");
    test::SendKey(comm->hwnd(), VK_RETURN, test::kControl);  // Ctrl+Enter: a line end
    EXPECT_EQ(receive(4), "U1\r\n");
    EXPECT_EQ(comm->terminal().pen().x, 0);
    EXPECT_GT(comm->terminal().pen().y, 0);
    test::SendChars(comm->hwnd(), "x");
    EXPECT_GT(comm->terminal().pen().x, 0);
    test::SendKey(comm->hwnd(), VK_HOME);
    EXPECT_EQ(comm->terminal().pen().x, 0);
    EXPECT_EQ(comm->terminal().pen().y, 0);
    EXPECT_EQ(GetCaretPos(), (Point{0, 0}));
}

TEST_F(CommWindowTest, APortWithoutSettingsShowsNothingAndAMissingOneFails) {
    UserProfile().remove("ports", "COM1:");
    int status = -99;
    CommWindow* comm = open("COM1", &status);
    ASSERT_NE(comm, nullptr);
    EXPECT_GE(status, 0) << "the port opened";
    EXPECT_EQ(comm->port().configured(), 0);
    EXPECT_EQ(App().ModemLinkUp, 0);
    send("5=1\r\n>");
    // The condition is never true, so the loop runs for its full limit and gives the window time
    // to read the bytes if it were going to.
    test::RunUntil([] { return false; }, 30);
    EXPECT_EQ(CountSurveyPoints(App().SurveyPoints), 0);
    CloseWindow(comm->hwnd());
    test::RunUntilIdle();

    // The status still holds the first opening's value, 0 or more, so a negative one can only come
    // from this call.
    CommWindow* missing = open("COM2", &status);
    ASSERT_NE(missing, nullptr);
    EXPECT_LT(status, 0);
    EXPECT_EQ(missing->portId(), status);
}

TEST_F(CommWindowTest, ClosingTheWindowLetsThePortGoAndForgetsIt) {
    int status = -99;
    CommWindow* comm = open("COM1", &status);
    ASSERT_NE(comm, nullptr);
    // Kept apart from the window object, which must not be used once the window has been closed.
    const WindowHandle handle = comm->hwnd();
    App().CommWindow = handle;
    EXPECT_EQ(App().ModemLinkUp, 1);
    CloseWindow(handle);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(App().CommWindow, kNoWindow);
    EXPECT_EQ(App().ModemLinkUp, 0);
    // The port can be had again at once.
    CommWindow* again = open("COM1", &status);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->port().configured(), 1);
}

TEST_F(CommWindowTest, TheFrameOpensTheTerminalOnTheModemPortOrFallsBack) {
    struct Case {
        const char* setting;
        const char* port;  // where the terminal ends up
    };
    // COM2 is mapped to a device that is not there.
    const Case cases[] = {{"COM1", "COM1"}, {"COM2", "COM1"}, {"", "COM1"}, {"COM5", "COM1"}};
    // The empty setting writes no modeemi line at all, and SetUp gives COM5 no entry in the
    // profile; both must end on COM1, as the missing device does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Compares addresses, so nextRun() comes before each case but the first.
        if (&c != cases) nextRun();
        std::string environ = "sovellus {\n nimi = \"testi\"\n running = \"YES\"\n ikkunaluokka = \"TestiKehys\"\n";
        if (*c.setting) environ += std::string(" modeemi = \"") + c.setting + "\"\n";
        loadText(environ + "}\n", 1);
        loadText("dispositio {\n nimi = \"alku\"\n}\n", 0);
        MainFrame* frame = openFrame();
        ASSERT_NE(frame, nullptr);
        auto* comm = dynamic_cast<CommWindow*>(WindowFromHandle(App().CommWindow));
        ASSERT_NE(comm, nullptr);
        EXPECT_EQ(comm->portName(), c.port);
        EXPECT_EQ(comm->port().configured(), 1);
        int terminals = 0;
        // Each comparison adds 0 or 1. A fallback that left the first terminal open would give 2.
        for (WindowHandle child : frame->children()) terminals += GetClassName(child) == "CommWindow";
        EXPECT_EQ(terminals, 1) << "a terminal whose port failed is closed";
        DestroyWindow(frame->hwnd());
        test::RunUntilIdle();
        EXPECT_EQ(App().CommWindow, kNoWindow);
    }
}

}  // namespace
}  // namespace taskora
