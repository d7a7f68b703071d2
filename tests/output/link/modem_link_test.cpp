// Two stations end to end over a real pseudo-terminal pair made by socat, each engine on
// the platform's serial port in its own working directory.
#include "output/link/modem_engine.h"

#include "core/app_context.h"
#include "core/error_log.h"
#include "output/link/link_port.h"
#include "output/link/packet_codec.h"
#include "platform/application.h"
#include "platform/profile.h"
#include "tests/support/pty/pty_pair.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace taskora {
namespace {

namespace fs = std::filesystem;


// Creates the parent directories first. A test that sends with this gets the sender's viesti
// directory for free, but has to make the receiver's itself.
void spit(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    test::WriteBytes(path, content);
}

// Repeatable filler: the same size and seed give the same bytes. The top byte is taken because the
// low bits of such a generator repeat quickly. Seed 0 starts x at 1, the first step makes it
// 1103527590, and its top byte is 65, 'A'. Size 0 gives an empty string.
std::string patterned(size_t size, int seed) {
    std::string bytes(size, '\0');
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// Passes writes on, spoiling one character of the nth frame written (counted from 1).
class SpoilingPort : public ModemPort {
public:
    SpoilingPort(ModemPort& inner, int spoilFrame) : m_inner(inner), m_spoil(spoilFrame) {}
    // Only writes that begin with '@' are counted, so one write is taken to be one frame. The
    // count passes the chosen number once, so a resend goes through intact; 0 never matches. One
    // middle character is replaced: in a 10-character frame it is index 5, which leaves the length
    // and both '@' marks as they were. A chosen frame of four characters or fewer is counted but
    // not changed.
    int write(const char* bytes, int count) override {
        std::string copy(bytes, size_t(count));
        if (!copy.empty() && copy[0] == '@' && ++m_frames == m_spoil && copy.size() > 4) copy[copy.size() / 2] = '!';
        return m_inner.write(copy.data(), int(copy.size()));
    }
    int read(char* buffer, int count) override { return m_inner.read(buffer, count); }

private:
    // Not owned; the wrapped port must outlive this one.
    ModemPort& m_inner;
    int m_spoil;
    int m_frames = 0;
};

// One end of the line. The member order matters: destruction runs backwards, so the engine goes
// before the terminal, spoiler and port it was built on, and the directory goes last.
struct Station {
    std::unique_ptr<test::ScratchDir> dir;
    std::string work;
    LinkPort port;
    std::unique_ptr<SpoilingPort> spoiler;
    TranscriptSink terminal;
    std::unique_ptr<ModemEngine> engine;

    bool shows(const std::string& line) const { return terminal.hasLine(line) == 1; }
    // For lines that carry more text after the prefix. A line shorter than the prefix simply does
    // not match.
    bool showsPrefix(const std::string& prefix) const {
        for (const std::string& line : terminal.lines())
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
};

class ModemLinkTest : public ::testing::Test {
protected:
    // The profile variable is set before the reload, so the port entries written below belong to
    // this test's scratch profile. The pseudo-terminals must be running before their device names
    // can be entered. A skip ends only this function and the test body; TearDown still runs, with
    // no engines made.
    void SetUp() override {
        if (!test::HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
        ResetAppContext();
        m_scratchDir = std::make_unique<test::ScratchDir>("modem-link", false);
        m_scratch = m_scratchDir->path();
        ::setenv("TASKORA_PROFILE", (m_scratch + "/win.ini").c_str(), 1);
        ReloadUserProfile();
        UseErrorLog(m_scratch + "/log.txt");
        ASSERT_EQ(StartPlatform(true), 1);
        ASSERT_TRUE(m_pty.start()) << "socat did not make its pseudo-terminals";
        UserProfile().set("portdevices", "COM7", m_pty.first());
        UserProfile().set("portdevices", "COM8", m_pty.second());
        UserProfile().set("ports", "COM7:", "9600,n,8,1");
        UserProfile().set("ports", "COM8:", "9600,n,8,1");
    }
    // Takes things down in the reverse of their use: engines, then their ports, then the
    // pseudo-terminals beneath. The log and profile are switched away here because the scratch
    // directory is removed only afterwards, with the fixture's members.
    void TearDown() override {
        for (Station* s : {&a, &b}) {
            s->engine.reset();
            s->port.close();
        }
        m_pty.stop();
        UseErrorLog("");
        ::unsetenv("TASKORA_PROFILE");
        ReloadUserProfile();
        ResetAppContext();
    }

    // Builds a station from the port upwards. With spoilFrame 0 the engine talks to the serial
    // port directly; otherwise it writes through a SpoilingPort that damages that frame.
    void open(Station& s, const char* portName, int spoilFrame = 0) {
        s.dir = std::make_unique<test::ScratchDir>("modem-station", false);
        s.work = fs::canonical(s.dir->path()).string();
        ASSERT_GE(s.port.open(portName, kNoWindow), 0);
        ASSERT_EQ(s.port.configured(), 1);
        ModemPort* port = &s.port;
        if (spoilFrame) {
            s.spoiler = std::make_unique<SpoilingPort>(s.port, spoilFrame);
            port = s.spoiler.get();
        }
        s.engine = std::make_unique<ModemEngine>(*port, s.terminal, s.work);
    }
    void openBoth(int spoilA = 0, int spoilB = 0) {
        open(a, "COM7", spoilA);
        open(b, "COM8", spoilB);
        // Both stations run in one process and share the one App() state, so its modem flags do
        // not say which station set them. That is why the tests also look at each engine's own
        // state.
        ASSERT_EQ(App().ModemLinkUp, 1);
    }

    // Lets both stations handle what arrives until done holds. The bound only keeps a
    // broken exchange from hanging the run.
    bool exchangeUntil(const std::function<bool()>& done) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // The condition is tested before any work, so one that already holds returns without
        // handling anything. It runs on each round and may do work of its own, such as reading a
        // port.
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            ProcessPendingMessages();
            // A test may destroy an engine to silence that station, and the other one still has to
            // be served.
            if (a.engine) a.engine->onCommReceive();
            if (b.engine) b.engine->onCommReceive();
        }
        return true;
    }
    void wake() {
        a.engine->timerCycle();
        ASSERT_TRUE(exchangeUntil([] { return App().ModemAwake == 1; }));
        ASSERT_EQ(b.engine->state(), LinkState::Connected);
    }
    // Pushes the one file waiting in a's viesti and waits until a has its answer.
    void push() {
        // The send must start within this call, before b has handled anything. The wait also ends
        // when b refuses the file, so callers have to check for themselves whether it arrived.
        a.engine->timerCycle();
        ASSERT_EQ(App().ModemSending, 1);
        ASSERT_TRUE(exchangeUntil([this] {
            return a.engine->state() == LinkState::Connected && App().ModemSending == 0;
        }));
    }

    Station a, b;

private:
    test::PtyPair m_pty;
    std::unique_ptr<test::ScratchDir> m_scratchDir;
    std::string m_scratch;
};

TEST_F(ModemLinkTest, HandshakeFilesOfEverySizeAndAListing) {
    openBoth();
    wake();
    EXPECT_TRUE(b.shows("Tervetuloa"));
    EXPECT_EQ(b.engine->openedBy(), kOpenedByWakeUp);
    EXPECT_TRUE(a.shows("<WAKE UP>"));
    EXPECT_TRUE(a.shows("<I AM WAKE>"));

    for (size_t size : {0u, 1u, 201u, 202u, 100000u}) {
        SCOPED_TRACE(size);
        std::string name = "m" + std::to_string(size);
        std::string content = patterned(size, int(size));
        spit(a.work + "/viesti/" + name, content);
        fs::create_directories(b.work + "/viesti");
        push();
        EXPECT_TRUE(fs::exists(b.work + "/viesti/" + name));
        EXPECT_EQ(test::ReadBytes(b.work + "/viesti/" + name), content);
        EXPECT_FALSE(fs::exists(a.work + "/viesti/" + name));  // delivered, so deleted
        // Exactly one entry means no working file such as a .lck was left beside the delivered
        // one.
        EXPECT_EQ(std::distance(fs::directory_iterator(b.work + "/viesti"), fs::directory_iterator()), 1);
        // Cleared so that the count is one again in the next round.
        fs::remove(b.work + "/viesti/" + name);
        EXPECT_EQ(b.engine->state(), LinkState::Connected);
    }

    spit(b.work + "/temp/first.txt", "1");
    spit(b.work + "/temp/second.txt", "2");
    a.engine->command(kModemListRemote);
    ASSERT_TRUE(exchangeUntil([this] { return a.engine->state() == LinkState::Connected; }));
    EXPECT_TRUE(a.shows("file  \\temp\\first.txt"));
    EXPECT_TRUE(a.shows("file  \\temp\\second.txt"));
    EXPECT_TRUE(a.shows("<END OF DIR>"));
    // Station a can be finished while b still has packets to handle, so b's return to Connected is
    // waited for separately.
    ASSERT_TRUE(exchangeUntil([this] { return b.engine->state() == LinkState::Connected; }));
}

TEST_F(ModemLinkTest, ASpoiledPacketEachWayIsRecoveredThroughErrorAndResend) {
    // a's third frame is its first data chunk; b's fourth is its <OK> to that chunk's resend.
    openBoth(3, 4);
    fs::create_directories(b.work + "/viesti");
    std::string content = patterned(1000, 7);
    spit(a.work + "/viesti/spoiled", content);
    wake();
    push();
    // Equal contents also show that the chunk whose <OK> was spoiled was not stored twice.
    EXPECT_EQ(test::ReadBytes(b.work + "/viesti/spoiled"), content);
    EXPECT_FALSE(fs::exists(a.work + "/viesti/spoiled"));
    EXPECT_TRUE(b.showsPrefix("<ERROR>"));  // the receiver saw the spoiled chunk
    EXPECT_TRUE(a.shows("<ERROR>"));        // the sender saw the spoiled <OK>
}

TEST_F(ModemLinkTest, AFileTheReceiverCannotPlaceStaysWithTheSender) {
    openBoth();
    spit(a.work + "/viesti/kept", "still here");  // b has no viesti directory
    wake();
    push();
    EXPECT_EQ(test::ReadBytes(a.work + "/viesti/kept"), "still here");
    // A refused <PUTFILE> is answered with <END OF FILE>, which ends the exchange without a single
    // data chunk.
    EXPECT_TRUE(a.shows("<END OF FILE>"));
    EXPECT_FALSE(fs::exists(b.work + "/viesti"));
}

TEST_F(ModemLinkTest, APeerCannotWriteOrListOutsideTheWorkingDirectory) {
    openBoth();
    wake();
    // a's engine steps aside: the test speaks for the peer on a's port.
    a.engine.reset();
    test::ScratchDir outsideDir("modem-outside", false);
    std::string outside = fs::canonical(outsideDir.path()).string();
    spit(outside + "/environ", "precious");
    // A path that really leads from b's directory to the file, written with the peer's
    // backslashes: for sibling directories it has the form ..\name\environ. Without it, a climb
    // that merely missed the file would pass as a refusal.
    fs::path relative = fs::relative(outside + "/environ", b.work);
    std::string dosRelative = relative.string();
    for (char& c : dosRelative)
        if (c == '/') c = '\\';

    struct Case {
        std::string request;
        std::string answer;
    };
    // Climbing and absolute paths, for both writing and listing. Each refusal is the plain closing
    // packet, so the peer gets no separate error for a path outside.
    const std::vector<Case> cases = {
        {"<PUTFILE>..\\..\\environ", "<END OF FILE>"},
        {"<PUTFILE>" + dosRelative, "<END OF FILE>"},
        {"<PUTFILE>" + outside + "/environ", "<END OF FILE>"},
        {"<DIRECTORY>..\\..", "<END OF DIR>"},
        {"<DIRECTORY>" + outside, "<END OF DIR>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        std::string frame = encodeBytes(c.request);
        ASSERT_EQ(a.port.write(frame.data(), int(frame.size())), int(frame.size()));
        std::string answer;
        // An answer may arrive in pieces, so they are collected until a second '@' closes the
        // frame. The search starts at 1 to pass over the opening mark.
        ASSERT_TRUE(exchangeUntil([&] {
            char buffer[256];
            int got = a.port.read(buffer, sizeof buffer);
            if (got > 0) answer.append(buffer, size_t(got));
            return answer.size() >= 2 && answer.find('@', 1) != std::string::npos;
        }));
        std::string plain;
        ASSERT_EQ(decodeFrame(answer.substr(0, answer.find('@', 1) + 1), &plain), 1);
        EXPECT_EQ(plain, c.answer);
        EXPECT_EQ(b.engine->state(), LinkState::Connected);
    }
    EXPECT_EQ(test::ReadBytes(outside + "/environ"), "precious");
    // The count shows that no extra file was created beside the original.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(ModemLinkTest, AReceiverWhoseSenderVanishesGivesUpAfterAMinute) {
    openBoth();
    double now = 0;
    // The clock is replaced before anything is exchanged, so the times b notes and the later
    // checks share one scale, which moves only when the test moves it.
    b.engine->setClock([&now] { return now; });
    fs::create_directories(b.work + "/viesti");
    std::string content = patterned(100000, 3);
    spit(a.work + "/viesti/dropped", content);
    wake();
    a.engine->timerCycle();
    // Stops in mid-transfer: the data goes to dropped.lck, and the file is large enough that
    // plenty is still to come.
    ASSERT_TRUE(exchangeUntil([this] {
        return b.engine->state() == LinkState::ReceivingFile && fs::exists(b.work + "/viesti/dropped.lck");
    }));
    a.engine.reset();  // the line drops: nothing more comes
    ASSERT_TRUE(exchangeUntil([] { return true; }));
    // The last packet came at 0, so 59 seconds is still within the limit and 60 is the first
    // moment that counts as too long.
    now += 59;
    EXPECT_EQ(b.engine->checkReplyTimeout(), 0);
    now += 1;
    EXPECT_EQ(b.engine->checkReplyTimeout(), 1);
    EXPECT_EQ(b.engine->state(), LinkState::Listening);
    EXPECT_FALSE(fs::exists(b.work + "/viesti/dropped.lck"));
    EXPECT_FALSE(fs::exists(b.work + "/viesti/dropped.ERR"));
    EXPECT_FALSE(fs::exists(b.work + "/viesti/dropped"));
    EXPECT_EQ(test::ReadBytes(a.work + "/viesti/dropped"), content);  // the sender still has it
}

TEST_F(ModemLinkTest, ThePortIsUpOnlyWhenItsSettingsParseAndApply) {
    struct Case {
        const char* name;
        const char* settings;  // null: no profile entry
        int configured;
    };
    // A trailing extra field is accepted, but the parity letter must be lower case. In the failing
    // cases open still succeeds, and only configured() and ModemLinkUp tell that the port is
    // unusable.
    const Case cases[] = {
        {"settings understood", "300,n,8,1,x", 1},
        {"no entry for the port", nullptr, 0},
        {"upper-case parity", "300,N,8,1,x", 0},
        {"stop bits unknown", "9600,n,8,3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.settings) {
            UserProfile().set("ports", "COM7:", c.settings);
        } else {
            // SetUp made an entry for COM7, so it has to be removed, not just left unset.
            UserProfile().remove("ports", "COM7:");
        }
        App().ModemLinkUp = 1;  // left from another window: opening starts from 0
        LinkPort port;
        ASSERT_GE(port.open("COM7", kNoWindow), 0);
        EXPECT_EQ(port.configured(), c.configured);
        EXPECT_EQ(App().ModemLinkUp, c.configured);
        EXPECT_EQ(port.close(), 1);
        EXPECT_EQ(App().ModemLinkUp, 0);
        EXPECT_EQ(port.isOpen(), 0);
        // Closed either way, so the port can be had again.
        ASSERT_GE(port.open("COM7", kNoWindow), 0);
        port.close();
    }
    UserProfile().set("portdevices", "COM6", "/nonexistent/tty");
    LinkPort missing;
    EXPECT_LT(missing.open("COM6", kNoWindow), 0);
    EXPECT_EQ(missing.isOpen(), 0);
    EXPECT_LT(missing.open("LPT1", kNoWindow), 0);
    EXPECT_EQ(App().ModemLinkUp, 0);
    char buffer[8];
    // On a port that never opened, reading looks like silence and gives 0, while writing reports
    // failure with a negative result.
    EXPECT_EQ(missing.read(buffer, sizeof buffer), 0);
    EXPECT_LT(missing.write("x", 1), 0);
}

}  // namespace
}  // namespace taskora
