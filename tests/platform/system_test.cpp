// The machine: the program's own file and the clocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/system.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

using SystemTest = PlatformTest;

TEST_F(SystemTest, ModuleWorkingDirectoryAndClocks) {
    std::string module = ModuleFileName();
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(module[0], '/');
    EXPECT_EQ(::access(module.c_str(), X_OK), 0);
    // One character more than the directory is compared, to include the slash: for "/a/b" in "/a"
    // that is "/a/".
    EXPECT_EQ(module.substr(0, ModuleDirectory().size() + 1), ModuleDirectory() + "/");
    // The working directory comes back with symbolic links resolved, so the fixture's path has to
    // be resolved too before they can match.
    EXPECT_EQ(WorkingDirectory(), std::filesystem::canonical(dir()).string());
    uint32_t a = TickCount();
    uint32_t b = TickCount();
    EXPECT_LE(a, b);
    std::tm now = LocalTime();
    // tm_year counts from 1900.
    EXPECT_GE(now.tm_year + 1900, 2024);
}

}  // namespace
}  // namespace taskora::test
