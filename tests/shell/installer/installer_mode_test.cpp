// Where the installer window opens: as the program's main window when no application is
// set up here (and the program ends with it), and inside the frame in start mode "setup".
#include <gtest/gtest.h>

#include <string>

#include "core/app_context.h"
#include "platform/application.h"
#include "platform/test_support.h"
#include "platform/timer.h"
#include "shell/installer/install_window.h"
#include "shell/main_frame.h"
#include "shell/startup.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

class InstallerModeTest : public InstallerTest {};

struct Seen {
    bool found = false;
    bool main = false;
    Rect client;
};
Seen g_seen;

TEST_F(InstallerModeTest, WithoutAnApplicationTheInstallerIsTheMainWindowAndTheProgramEndsWithIt) {
    RegisterInstaller();
    g_seen = {};
    // Once the loop runs: look at the window and press EXIT as the user would.
    SetTimer(kNoWindow, 0, 20, [](WindowHandle, uint32_t, uintptr_t id, uint32_t) {
        KillTimer(kNoWindow, id);
        const WindowHandle setup = FindWindow("InstallWindow", "SETUP");
        auto* window = dynamic_cast<InstallWindow*>(WindowFromHandle(setup));
        if (!window) return;
        g_seen = {true, MainWindow() == setup, GetClientRect(setup)};
        test::Click(window->control(kExitButton), {10, 10});
    });
    char name[] = "taskora";
    char headless[] = "--headless";
    char* argv[] = {name, headless, nullptr};
    EXPECT_EQ(RunTaskora(2, argv), 0);
    EXPECT_TRUE(g_seen.found);
    EXPECT_TRUE(g_seen.main);
    EXPECT_EQ(g_seen.client, (Rect{0, 0, kInstallWindowWidth, kInstallWindowHeight}));
    EXPECT_EQ(FindWindow("InstallWindow", "SETUP"), kNoWindow);
    EXPECT_FALSE(exists("zelva")) << "EXIT installs nothing";
}

TEST_F(InstallerModeTest, StartModeSetupOpensTheInstallerInsideTheFrame) {
    RegisterInstaller();
    loadText("sovellus {\n running = \"YES\"\n ikkunaluokka = \"Kehys\"\n pääotsikko = \"Kehys\"\n aloitustila = \"setup\"\n}\n", 1);
    MainFrame* frame = openFrame();
    ASSERT_NE(frame, nullptr);
    WindowHandle setup = kNoWindow;
    for (WindowHandle child : frame->children())
        if (GetClassName(child) == "InstallWindow") setup = child;
    ASSERT_NE(setup, kNoWindow);
    EXPECT_EQ(GetWindowText(setup), "SETUP");
    EXPECT_EQ(GetParent(setup), frame->hwnd());
}

}  // namespace
}  // namespace taskora
