// The fixture of the platform tests: a running headless platform, a fresh temporary
// directory as the working directory and a profile of its own, and no scripts or windows
// left over from the test before.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/test_support.h"
#include "platform/window.h"

namespace taskora::test {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/taskora-platform-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
        m_oldCwd = std::filesystem::current_path().string();
        std::filesystem::current_path(m_dir);
        ::setenv("TASKORA_PROFILE", (m_dir + "/win.ini").c_str(), 1);
        ReloadUserProfile();
        StartTestPlatform();
        Reset();
    }

    void TearDown() override {
        for (WindowHandle h = FindWindow("", ""); h; h = FindWindow("", "")) DestroyWindow(h);
        RunUntilIdle();
        Reset();
        std::filesystem::current_path(m_oldCwd);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        ReloadUserProfile();
    }

    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_oldCwd;
};

}  // namespace taskora::test
