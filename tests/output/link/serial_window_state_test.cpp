// Each serial window's own "configured" flag: two windows on two ports, opened and closed
// in either order, each keep reading their port; ModemLinkUp says whether any of them is
// configured.
#include "output/link/serial_window_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/link_port.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "tests/support/pty/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace taskora {
namespace {

TEST(SerialWindowStateTest, TheLinkFlagIsSetWhileAnyWindowIsConfigured) {
    ResetAppContext();
    {
        // The inner block ends the lives of both states before the last checks, so their
        // destructors are tested too.
        SerialWindowState terminal, modem;
        terminal.setConfigured("COM1");
        modem.setConfigured("COM2");
        EXPECT_EQ(ConfiguredSerialWindows(), 2);
        // Clearing takes the count from two to one and empties this window's port name; the shared
        // flag may drop only when the count reaches zero.
        terminal.clear();
        EXPECT_TRUE(modem.configured());
        EXPECT_EQ(App().ModemLinkUp, 1) << "the other window is still configured";
        EXPECT_STREQ(terminal.port(), "");
        EXPECT_STREQ(modem.port(), "COM2");
        // Configured again so that both states are still set when the block ends, and the zero
        // count below comes from destruction, not from clear().
        terminal.setConfigured("COM1");
    }
    // Both went with their windows.
    EXPECT_EQ(ConfiguredSerialWindows(), 0);
    EXPECT_EQ(App().ModemLinkUp, 0);
}

// Joins COM7 and COM8 through the two ends of one pseudo-terminal pair, so bytes written to one
// port can be read at the other.
class SerialWindowPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        ResetAppContext();
        ::setenv("TASKORA_PROFILE", (m_dir.path() + "/win.ini").c_str(), 1);
        // The variable has to be set before this reload, so that the port entries below go into
        // the test's own profile.
        ReloadUserProfile();
        UseErrorLog(m_dir.path() + "/log.txt");
        ASSERT_EQ(StartPlatform(true), 1);
        // The pair must be running before its device paths are entered in the profile.
        ASSERT_TRUE(m_pty.start()) << "socat did not make its pseudo-terminals";
        UserProfile().set("portdevices", "COM7", m_pty.first());
        UserProfile().set("portdevices", "COM8", m_pty.second());
        UserProfile().set("portdevices", "COM3", m_pty.first());  // another name for COM7's device
        UserProfile().set("ports", "COM7:", "9600,n,8,1");
        UserProfile().set("ports", "COM8:", "9600,n,8,1");
    }
    // GoogleTest runs this even when SetUp skipped or failed, so it may meet a pair that was never
    // started. The variable is removed before the reload, or the scratch profile would be read
    // again.
    void TearDown() override {
        m_pty.stop();
        UseErrorLog("");
        ::unsetenv("TASKORA_PROFILE");
        ReloadUserProfile();
        ResetAppContext();
    }

    // What arrives at port within a few seconds, up to expected's length.
    static std::string receive(LinkPort& port, size_t length) {
        std::string got;
        // An empty read sleeps 10 ms, so 300 rounds wait about three seconds. After that the short
        // text is returned and the caller's comparison fails instead of hanging.
        for (int round = 0; round < 300 && got.size() < length; ++round) {
            ProcessPendingMessages();
            char buffer[64];
            int n = port.read(buffer, sizeof buffer);
            if (n > 0) got.append(buffer, size_t(n));
            else ::usleep(10000);
        }
        return got;
    }

    test::ScratchDir m_dir{"serial-windows", false};
    test::PtyPair m_pty;
};

TEST_F(SerialWindowPortsTest, EachWindowKeepsReadingWhateverTheOtherDoes) {
    struct Case {
        const char* name;
        bool terminalFirst;
    };
    // Both passes share one SetUp, so a pass has to close its ports before the next one opens
    // them.
    for (const Case c : {Case{"terminal opened first", true}, Case{"modem window opened first", false}}) {
        SCOPED_TRACE(c.name);
        LinkPort terminal, modem;
        if (c.terminalFirst) {
            ASSERT_GE(terminal.open("COM7", kNoWindow), 0);
            ASSERT_GE(modem.open("COM8", kNoWindow), 0);
        } else {
            ASSERT_GE(modem.open("COM8", kNoWindow), 0);
            ASSERT_GE(terminal.open("COM7", kNoWindow), 0);
        }
        EXPECT_EQ(terminal.configured(), 1);
        EXPECT_EQ(modem.configured(), 1);
        EXPECT_EQ(App().ModemLinkUp, 1);
        // The second argument is the window that asks, and it is left out of the search: for
        // modem, COM7 finds terminal, but for terminal itself it finds nothing.
        EXPECT_EQ(SerialWindowOnPort("COM7", &modem.state()), &terminal.state());
        EXPECT_EQ(SerialWindowOnPort("COM3", &modem.state()), &terminal.state()) << "the same device under another name";
        EXPECT_EQ(SerialWindowOnPort("COM7", &terminal.state()), nullptr);

        ASSERT_EQ(modem.write("5=1\r\n>", 6), 6);
        EXPECT_EQ(receive(terminal, 6), "5=1\r\n>");
        // Reopening the modem window's port (a failed try on a missing port) leaves the
        // terminal configured.
        UserProfile().set("portdevices", "COM6", "/nonexistent/tty");
        EXPECT_LT(modem.open("COM6", kNoWindow), 0);
        EXPECT_EQ(terminal.configured(), 1);
        EXPECT_EQ(App().ModemLinkUp, 1);
        // The modem window is opened properly again so that the close below acts on a configured
        // window, not on what the failed try left.
        ASSERT_GE(modem.open("COM8", kNoWindow), 0);
        modem.close();
        EXPECT_EQ(terminal.configured(), 1) << "closing the other window left this one";
        EXPECT_EQ(App().ModemLinkUp, 1);
        // With modem closed, a new port on COM8 takes the far end of the line, which shows that
        // terminal still receives.
        LinkPort sender;
        ASSERT_GE(sender.open("COM8", kNoWindow), 0);
        ASSERT_EQ(sender.write("5=2\r\n>", 6), 6);
        EXPECT_EQ(receive(terminal, 6), "5=2\r\n>");
        sender.close();
        terminal.close();
        // Terminal was the last configured window, so its close is the one that drops the flag.
        EXPECT_EQ(App().ModemLinkUp, 0);
    }
}

}  // namespace
}  // namespace taskora
