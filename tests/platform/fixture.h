// The fixture of the platform tests: a running headless platform, a fresh temporary
// directory as the working directory (with the error log in it) and a profile of its own,
// and no scripts or windows left over from the test before.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/profile.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "tests/support/scratch_dir.h"

namespace taskora::test {

class PlatformTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ::setenv("TASKORA_PROFILE", path("win.ini").c_str(), 1);
        ReloadUserProfile();
        StartTestPlatform();
        Reset();
    }

    void TearDown() override {
        for (WindowHandle h = FindWindow("", ""); h; h = FindWindow("", "")) DestroyWindow(h);
        RunUntilIdle();
        Reset();
        ScratchDirTest::TearDown();
        ::unsetenv("TASKORA_PROFILE");
        ReloadUserProfile();
    }

    const std::string& dir() const { return m_dir; }
};

// A top-level window of the plain class "Canvas" on a white ground, made and shown;
// the fixture's tear-down destroys it.
inline Window* OpenWhiteWindow(int width = 300, int height = 200) {
    auto* w = new Window(ClassNamed("Canvas"));
    EXPECT_EQ(w->create(nullptr, "Canvas", 0, 0, width, height), 1);
    RunUntilIdle();
    return w;
}

}  // namespace taskora::test
