// A second start finds the first copy and makes it maximise itself. The second copy is a
// real process: this test program run again with one test selected.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/single_instance.h"
#include "platform/system.h"
#include "tests/platform/fixture.h"

extern char** environ;

namespace taskora::test {
namespace {

constexpr const char* kChildVariable = "TASKORA_SECOND_START_TITLE";
constexpr const char* kClass = "TaskoraInstanceTest";

using SingleInstanceTest = PlatformTest;

// Runs only as the second process.
TEST(SecondStart, FindsTheFirstAndAsksItToMaximise) {
    const char* title = std::getenv(kChildVariable);
    if (!title) GTEST_SKIP() << "run by SingleInstanceTest as the second start";
    ASSERT_EQ(InstanceExists(kClass, title), 1);
    EXPECT_EQ(InstanceExists(kClass, std::string(title) + " other"), 0);
    ASSERT_EQ(SignalInstance(kClass, title, SC_MAXIMIZE), 1);
}

int runSecondStart(const std::string& title) {
    std::string self = ModuleFileName();
    std::string variable = std::string(kChildVariable) + "=" + title;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(variable);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {self.c_str(), "--gtest_filter=SecondStart.*", nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), envp.data()) != 0) return -1;
    // The first copy keeps serving its loop while the second one runs.
    int status = 0;
    RunUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SingleInstanceTest, ASecondProcessFindsTheFirstWhichMaximises) {
    std::string title = "Taskora " + std::to_string(::getpid());
    auto* frame = new Window(ClassNamed(kClass));
    ASSERT_EQ(frame->create(nullptr, title, 0, 0, 300, 200), 1);
    ASSERT_EQ(RegisterInstance(kClass, title, frame->hwnd()), 1);
    EXPECT_EQ(RegisterInstance(kClass, title, frame->hwnd()), 1);  // registering again replaces itself
    EXPECT_FALSE(IsZoomed(frame->hwnd()));
    EXPECT_EQ(runSecondStart(title), 0);
    EXPECT_TRUE(RunUntil([&] { return IsZoomed(frame->hwnd()); }));
    UnregisterInstance();
    EXPECT_EQ(InstanceExists(kClass, title), 0);
    EXPECT_EQ(SignalInstance(kClass, title, SC_MAXIMIZE), 0);
}

}  // namespace
}  // namespace taskora::test
