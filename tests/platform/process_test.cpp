// Started programs: the argument vector reaches the program as it stands, standard input
// comes from the file, and the end comes back through the message loop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <optional>

#include "platform/process.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using ProcessTest = PlatformTest;

// Starts the program and waits for its end; the status, or none when it was not started
// or did not end in time.
std::optional<int> runToEnd(const ProgramStart& start) {
    std::optional<int> status;
    if (!StartProgram(start, [&](int s) { status = s; })) return std::nullopt;
    RunUntil([&] { return status.has_value(); });
    return status;
}

TEST_F(ProcessTest, ArgumentsAndInputReachTheProgramAsTheyStand) {
    const std::string script = "user taskora s\xc3\xa4hk\xc3\xb6\r\nput viesti\\a.txt.lck a.txt.lck\r\n";
    writeFile("siirto.dat", script);
    writeFile("sama.dat", script);
    writeFile("toinen.dat", "put b b\r\n");
    // Text a shell would act on: if one read it, the comparison would not be of these words.
    const std::string hostile = "a b; touch PWNED $(touch PWNED2) `touch PWNED3` 'x\" *";
    struct Case {
        const char* what;
        ProgramStart start;
        int status;
    };
    const Case cases[] = {
        {"true", {{"true"}, ""}, 0},
        {"false", {{"false"}, ""}, 1},
        {"the input is the file", {{"cmp", "-s", "-", path("sama.dat")}, path("siirto.dat")}, 0},
        {"another file differs", {{"cmp", "-s", "-", path("toinen.dat")}, path("siirto.dat")}, 1},
        {"no input is an empty one", {{"cmp", "-s", "-", "/dev/null"}, ""}, 0},
        {"one argument stays one", {{"test", hostile, "=", hostile}, ""}, 0},
        {"by path", {{"/bin/sh", "-c", "exit 7"}, ""}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runToEnd(c.start), c.status);
    }
    EXPECT_FALSE(exists("PWNED"));
    EXPECT_FALSE(exists("PWNED2"));
    EXPECT_FALSE(exists("PWNED3"));
}

TEST_F(ProcessTest, WhatCannotStartReportsNothing) {
    struct Case {
        const char* what;
        ProgramStart start;
    };
    const Case cases[] = {
        {"no arguments", {{}, ""}},
        {"an empty program name", {{""}, ""}},
        {"no such program", {{"taskora-no-such-program", "x"}, ""}},
        {"no such input", {{"true"}, path("ei-ole.dat")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool called = false;
        EXPECT_EQ(StartProgram(c.start, [&](int) { called = true; }), 0);
        RunUntilIdle();
        EXPECT_FALSE(called);
    }
}

TEST_F(ProcessTest, TheEndIsReportedFromTheLoopWithTheSignalThatEndedIt) {
    std::optional<int> status;
    int pid = StartProgram({{"sleep", "30"}, ""}, [&](int s) { status = s; });
    ASSERT_GT(pid, 0);
    RunUntilIdle();
    EXPECT_FALSE(status);  // still running
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(RunUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 128 + SIGTERM);
    // Even a program that ends at once is reported only when the loop runs.
    bool ended = false;
    ASSERT_GT(StartProgram({{"true"}, ""}, [&](int) { ended = true; }), 0);
    ::usleep(100000);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(RunUntil([&] { return ended; }));
}

TEST_F(ProcessTest, TheProgramInheritsNoOpenFile) {
    int fd = ::open(path("portti").c_str(), O_WRONLY | O_CREAT, 0600);  // open across exec
    ASSERT_GE(fd, 3);
    EXPECT_EQ(runToEnd({{"test", "!", "-e", "/proc/self/fd/" + std::to_string(fd)}, ""}), 0);
    ::close(fd);
}

class Listener : public Window {
public:
    long handle(const Message& m) override {
        if (m.message == WM_USER + 40) ends.push_back(m);
        return Window::handle(m);
    }
    std::vector<Message> ends;
};

TEST_F(ProcessTest, TheEndIsPostedToAWindowThatIsStillThere) {
    auto* w = new Listener;
    ASSERT_EQ(w->create(nullptr, "Siirto"), 1);
    int pid = StartProgram({{"sh", "-c", "exit 4"}, ""}, w->hwnd(), WM_USER + 40);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(RunUntil([&] { return !w->ends.empty(); }));
    EXPECT_EQ(w->ends[0].wParam, 4u);
    EXPECT_EQ(w->ends[0].lParam, pid);
    // A window that went before the end gets nothing, and nothing breaks.
    WindowHandle gone = w->hwnd();
    ASSERT_GT(StartProgram({{"sleep", "0.2"}, ""}, gone, WM_USER + 40), 0);
    DestroyWindow(gone);
    RunUntil([] { return false; }, 40);
    EXPECT_FALSE(IsWindow(gone));
}

}  // namespace
}  // namespace taskora::test
