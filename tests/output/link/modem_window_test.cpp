// Two modem windows on the two ends of a real pseudo-terminal pair made by socat, driven
// as a user drives them: menu commands, the file dialog, typing and clicks.
#include "output/link/modem_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/output_functions.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "shell/shell_hooks.h"
#include "tests/support/pty/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

class ModemWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        test::StartTestPlatform();
        ResetAppContext();
        m_scratch = std::make_unique<test::ScratchDir>("modem-window", false);
        ::setenv("TASKORA_PROFILE", (m_scratch->path() + "/win.ini").c_str(), 1);
        ReloadUserProfile();
        UseErrorLog(m_scratch->path() + "/log.txt");
        ASSERT_TRUE(m_pty.start()) << "socat did not make its pseudo-terminals";
        UserProfile().set("portdevices", "COM7", m_pty.first());
        UserProfile().set("portdevices", "COM8", m_pty.second());
        UserProfile().set("ports", "COM7:", "9600,n,8,1");
        UserProfile().set("ports", "COM8:", "9600,n,8,1");
    }
    void TearDown() override {
        for (WindowHandle w : {m_a, m_b})
            if (IsWindow(w)) DestroyWindow(w);
        test::RunUntilIdle();
        m_pty.stop();
        test::Reset();
        UseErrorLog("");
        ::unsetenv("TASKORA_PROFILE");
        ReloadUserProfile();
        ResetAppContext();
    }
    // A station's window on port with a working directory of its own.
    ModemWindow& open(WindowHandle& handle, const char* port, const std::string& name) {
        const std::string work = m_scratch->path() + "/" + name;
        fs::create_directories(work + "/data");
        auto* window = new ModemWindow(port, fs::canonical(work).string());
        EXPECT_EQ(window->create(nullptr, "Modeemi"), 1);
        handle = window->hwnd();
        return *window;
    }
    std::string at(const std::string& name) const { return m_scratch->path() + "/" + name; }

    WindowHandle m_a = kNoWindow, m_b = kNoWindow;
    std::unique_ptr<test::ScratchDir> m_scratch;

private:
    test::PtyPair m_pty;
};

TEST_F(ModemWindowTest, AFileChosenThroughTheSendCommandReachesThePeerAndLeavesTheSender) {
    ModemWindow& a = open(m_a, "COM7", "a");
    ModemWindow& b = open(m_b, "COM8", "b");
    ASSERT_EQ(a.port().configured(), 1);
    ASSERT_EQ(b.port().configured(), 1);
    std::string content;
    for (int i = 0; i < 700; ++i) content += char('a' + i % 26);  // four chunks
    test::WriteBytes(at("a/data/kirje.txt"), content);

    DrawRecording& shown = test::StartRecording(m_a);
    test::SendCommand(m_a, kModemHello);
    ASSERT_TRUE(test::RunUntil([] { return App().ModemAwake == 1; })) << "the peer never answered the wake-up";
    EXPECT_EQ(b.engine().state(), LinkState::Connected);

    test::ScriptFileDialog(at("a/data/kirje.txt"));
    test::SendCommand(m_a, kModemSendFile);
    ASSERT_EQ(test::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(test::ShownFileDialogs()[0].pattern, "*.*");
    ASSERT_TRUE(test::RunUntil([&] { return a.engine().state() == LinkState::Connected && !fs::exists(at("a/data/kirje.txt")); }))
        << "the transfer did not end";
    ASSERT_TRUE(fs::exists(at("b/data/kirje.txt")));
    EXPECT_EQ(test::ReadBytes(at("b/data/kirje.txt")), content);
    EXPECT_FALSE(fs::exists(at("b/data/kirje.txt.lck")));
    // The window shows the tokens it acts on, character by character.
    std::string written;
    for (const std::string& t : shown.texts()) written += t;
    EXPECT_NE(written.find("<WAKE UP><I AM WAKE>"), std::string::npos) << written;
}

TEST_F(ModemWindowTest, APortTheOtherSerialWindowHoldsIsRefusedWithAMessage) {
    open(m_a, "COM7", "a");
    EXPECT_EQ(OpenModemWindow(kNoWindow, "Modeemi", "COM7"), kNoWindow);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find("COM7"), std::string::npos) << test::ShownMessageBoxes()[0].text;
    EXPECT_TRUE(IsWindow(m_a)) << "the window that holds the port keeps it";
    // A port that does not exist closes the window without a box.
    UserProfile().set("portdevices", "COM6", "/nonexistent/tty");
    EXPECT_EQ(OpenModemWindow(kNoWindow, "Modeemi", "COM6"), kNoWindow);
    EXPECT_EQ(test::ShownMessageBoxes().size(), 1u);
}

TEST_F(ModemWindowTest, OnlyItsOwnPortDecidesWhetherTheWindowSends) {
    UserProfile().set("ports", "COM7:", "");  // opens, but has no settings
    ModemWindow& a = open(m_a, "COM7", "a");
    ASSERT_GE(a.portId(), 0);
    ASSERT_EQ(a.port().configured(), 0);
    App().ModemLinkUp = 1;  // as when the terminal has its port configured
    EXPECT_EQ(a.engine().wakePeer(true), 0);
    test::ScriptFileDialog(at("a/data/x"));
    test::SendCommand(m_a, kModemSendFile);
    EXPECT_TRUE(test::ShownFileDialogs().empty()) << "no dialog for a link that is not up";
}

TEST_F(ModemWindowTest, TypingClicksAndTheRightButtonMenu) {
    ModemWindow& a = open(m_a, "COM7", "a");
    open(m_b, "COM8", "b");
    test::RunUntilIdle();  // the first paint puts the pen at the top-left corner
    DrawRecording& shown = test::StartRecording(m_a);
    // Listening: a typed character goes out and is echoed, without a beep.
    test::SendChars(m_a, "x");
    test::RunUntilIdle();
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"x"});
    EXPECT_EQ(test::BeepCount(), 0);
    EXPECT_GT(a.engine().pen().x, 0);
    // Any other state: nothing is sent and the window beeps.
    test::SendCommand(m_a, kModemPassive);
    test::SendChars(m_a, "y");
    EXPECT_EQ(test::BeepCount(), 1);
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"x"});
    // The left button clears the window; the right one offers MODEMMENU where it was clicked.
    test::Click(m_a, {30, 40});
    EXPECT_EQ(a.engine().pen().x, 0);
    test::ScriptMenuChoice(kModemEscape);
    test::Click(m_a, {50, 60}, test::Button::Right);
    test::RunUntilIdle();
    ASSERT_EQ(test::ShownMenus().size(), 1u);
    EXPECT_EQ(test::ShownMenus()[0].at, ClientToScreen(m_a, {50, 60}));
    const std::vector<uint32_t> commands = test::ShownMenus()[0].menu.commands();
    EXPECT_EQ(commands, (std::vector<uint32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
    EXPECT_EQ(a.engine().state(), LinkState::Listening) << "the chosen Escape came back to the window";
}

TEST_F(ModemWindowTest, TheTimerHooksReachTheWindowAndTheReplyTimeoutHoldsWhileAFileIsSent) {
    RegisterOutputFunctions();
    ModemWindow& a = open(m_a, "COM7", "a");  // no peer listens on COM8
    double now = 1000;
    a.engine().setClock([&] { return now; });
    App().ModemWindow = m_a;
    test::WriteBytes(at("a/data/kirje.txt"), "sisalto");
    ASSERT_EQ(a.engine().sendFile(at("a/data/kirje.txt")), 1);
    App().ModemSending = 1;
    // While the exchange waits for its reply the tick's wake-up leaves it alone.
    ShellHooks().modemWakeUp(m_a);
    EXPECT_EQ(a.engine().state(), LinkState::SendingFile);
    ShellHooks().modemCheckTimeout(m_a);
    EXPECT_EQ(a.engine().state(), LinkState::SendingFile) << "not yet";
    now += kModemReplyTimeout + 1;
    ShellHooks().modemCheckTimeout(m_a);
    EXPECT_EQ(a.engine().state(), LinkState::Listening);
    EXPECT_EQ(App().ModemSending, 0);
    EXPECT_TRUE(fs::exists(at("a/data/kirje.txt"))) << "a file not delivered is kept";
    // Command 802's hook closes the window, which forgets itself.
    ShellHooks().closeModemWindow(m_a);
    test::RunUntilIdle();
    EXPECT_FALSE(IsWindow(m_a));
    EXPECT_EQ(App().ModemWindow, kNoWindow);
}

}  // namespace
}  // namespace taskora
