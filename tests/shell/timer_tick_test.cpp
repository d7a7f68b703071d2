/*
 * Calls the program's timer procedure and the transmit poll directly and checks what they set
 * going. The timer tests replace the shell's hooks with counters and vary link mode, link state
 * and modem state. The transmit tests put request files into a directory, run harmless commands in
 * place of a real transfer, and wait for the lock file to go before they look at the result. The
 * last ones check the pieces a transfer is built from: the program information file, the script
 * and the splitting of the command line.
 */
#include "shell/timer_tick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/node.h"
#include "platform/test_support.h"
#include "platform/window.h"
#include "shell/batch_transfer.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

// Kept outside the fixture because the hook lambdas capture nothing and so cannot reach its
// members. SetUp resets both for each test.
int g_steps = 0;
std::string g_stepArgs;

class TimerTickTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_steps = 0;
        g_stepArgs.clear();
        // TimerIdle is the tick's guard: 1 lets a tick in, and it must be 1 again when the tick is
        // over.
        App().TimerIdle = 1;
        App().LinkActive = 1;
    }
    // Loads an application with the user and request directory that the server step is given. A
    // null mode leaves linkkitila out altogether, which is not the same as an empty value.
    void application(const char* mode) {
        loadText(std::string("sovellus {\n running = \"YES\"\n käyttäjä = \"asema1\"\n pyyntöhakemisto = \"pyynnot\"\n") +
                 (mode ? std::string(" linkkitila = \"") + mode + "\"\n" : "") + "}\n");
    }
};

// The step runs only when three things hold together: the mode is readwrite or modem, the link is
// active and the step is allowed. The last three rows lack one of them each, and transmit is a
// mode without this step.
TEST_F(TimerTickTest, ServerStepRunsInItsModesWithUserAndDirectory) {
    struct Case {
        const char* mode;
        int linkActive;
        bool allowed;
        int steps;
    } cases[] = {
        {"readwrite", 1, true, 1}, {"modem", 1, true, 1},     {"transmit", 1, true, 0},
        {nullptr, 1, true, 0},     {"readwrite", 0, true, 0}, {"readwrite", 1, false, 0},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();  // each case is a run of its own
        application(c.mode);
        App().LinkActive = static_cast<int16_t>(c.linkActive);
        SetServerStepAllowed(c.allowed);
        // Set inside the loop because each further case begins with nextRun().
        ShellHooks().serverStep = [](const char* user, const char* dir) {
            ++g_steps;
            g_stepArgs = std::string(user) + "|" + dir;
        };
        TIMERPROC(kNoWindow, 0, 0, 0);
        EXPECT_EQ(g_steps, c.steps) << (c.mode ? c.mode : "(none)") << " link " << c.linkActive << " allowed " << c.allowed;
        if (c.steps) {
            EXPECT_EQ(g_stepArgs, "asema1|pyynnot");
        }
        EXPECT_EQ(App().TimerIdle, 1);
    }
}

TEST_F(TimerTickTest, ATickArrivingDuringATickOnlyBeeps) {
    application("readwrite");
    ShellHooks().serverStep = [](const char*, const char*) {
        ++g_steps;
        // A message box of the server step lets the next tick in.
        TIMERPROC(kNoWindow, 0, 0, 0);
        TIMERPROC(kNoWindow, 0, 0, 0);
    };
    // The step calls TIMERPROC twice from within itself. Both calls find the guard closed, so they
    // beep and return: one step, two beeps. Without the guard the step would call itself without
    // end.
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(test::BeepCount(), 2);
    EXPECT_EQ(App().TimerIdle, 1);
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(g_steps, 2) << "the guard is open again after the tick";
}

// Counters for the three modem hooks; g_pushStarts is the answer the sending hook gives, set by
// each case.
int g_timeouts = 0, g_pushes = 0, g_wakes = 0;
bool g_pushStarts = false;

// With nothing being sent in modem mode, an awake peer is offered the next message; if none
// starts, or the peer is not awake, it is woken. The timeout check comes on each tick that has a
// modem window, even in transmit mode.
TEST_F(TimerTickTest, TheModemReplyTimeoutIsCheckedOnEveryTickAndTheLinkModeDecidesTheRest) {
    struct Case {
        const char* mode;
        int16_t sending;
        int16_t awake;
        bool pushStarts;
        int pushes, wakes;
        int16_t sendingAfter;
    } cases[] = {
        {"modem", 0, 1, true, 1, 0, 1},   // the peer is awake: the next message goes
        {"modem", 0, 1, false, 1, 1, 0},  // nothing to push: wake the peer again
        {"modem", 0, 0, true, 0, 1, 0},   // not awake: wake it first
        {"modem", 1, 1, true, 0, 0, 1},   // a file is on its way: only the timeout
        {"transmit", 0, 1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        application(c.mode);
        auto* window = new Window();
        ASSERT_EQ(window->create(nullptr, "Modeemi"), 1);
        keep(window->hwnd());
        App().ModemWindow = window->hwnd();
        App().ModemSending = c.sending;
        App().ModemAwake = c.awake;
        g_timeouts = g_pushes = g_wakes = 0;
        g_pushStarts = c.pushStarts;
        ShellHooks().modemCheckTimeout = [](WindowHandle) { ++g_timeouts; };
        // Counts the call, then answers 1 for a message under way or 0 for nothing to push. The
        // hook leaves ModemSending alone, so the 1 expected in the first case is set by the tick
        // itself.
        ShellHooks().modemStartSending = [](WindowHandle) { return ++g_pushes, g_pushStarts ? 1 : 0; };
        ShellHooks().modemWakeUp = [](WindowHandle) { ++g_wakes; };
        TIMERPROC(kNoWindow, 0, 0, 0);
        EXPECT_EQ(g_timeouts, 1) << c.mode << " sending " << c.sending;
        EXPECT_EQ(g_pushes, c.pushes) << c.mode << " sending " << c.sending << " awake " << c.awake;
        EXPECT_EQ(g_wakes, c.wakes) << c.mode << " sending " << c.sending << " awake " << c.awake;
        EXPECT_EQ(App().ModemSending, c.sendingAfter) << c.mode;
    }
    // Without a modem window nothing is asked.
    nextRun();
    application("modem");
    g_timeouts = 0;
    ShellHooks().modemCheckTimeout = [](WindowHandle) { ++g_timeouts; };
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(g_timeouts, 0);
}

// The ranking is the messaging part's; here the first entry of the list goes first, and the
// list is consumed as the real ranking consumes it.
Node* pickFirst(Node* list, const char*) {
    if (!list) return nullptr;
    // The rest is remembered and cut off before it is released. Otherwise the returned node would
    // still point at released ones, or be released along with them.
    Node* rest = list->next;
    list->next = nullptr;
    ReleaseFileList(rest);
    return list;
}

// A transmit station with the helpers to set it up, place requests and wait for a transfer. Each
// poll works on files below the test directory: requests in pyynnot, and the batch, script and
// program information in batch, which must be empty again afterwards.
class TransmitPollTest : public TimerTickTest {
protected:
    void SetUp() override {
        TimerTickTest::SetUp();
        ShellHooks().pickNextMessage = &pickFirst;
        std::filesystem::create_directory(m_dir + "/batch");
    }
    // A transmit station whose transfer command is command (none: left out) and whose
    // program-information template has templateSize bytes (0: none).
    void station(const std::string& command, size_t templateSize = 545) {
        loadText("sovellus {\n running = \"YES\"\n käyttäjä = \"asema1\"\n pyyntöhakemisto = \"pyynnot\"\n"
                 " linkkitila = \"transmit\"\n pif-malli = \"malli.pif\"\n skriptin alku = \"open palvelin\"\n"
                 " skriptin loppu = \"bye\"\n" +
                 (command.empty() ? std::string() : " siirtokomento = \"" + command + "\"\n") + "}\n");
        // Size 0 writes no file at all, so it stands for a missing template and not for an empty
        // one.
        if (templateSize) writeFile("malli.pif", std::string(templateSize, 'x'));
    }
    void request(const std::string& name) { writeFile("pyynnot/" + name, "viesti {\n vastaanottaja = palvelin\n}\n"); }
    // Waits for the transfer started by the last poll to end (its lock goes either way).
    bool transferEnds(const std::string& name) {
        // The transfer runs on after TransmitPoll returns, so results can be checked only after
        // this wait. Where no transfer was started there is no lock left and the wait ends at
        // once.
        return test::RunUntil([&] { return !exists("pyynnot/" + name + ".lck"); }, 1000);
    }
    int batchFiles() {
        int count = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(m_dir + "/batch")) ++count;
        return count;
    }
};

// A request file is deleted only when its command has ended with exit status 0, which is why true
// and false serve as commands. In the five cases that start nothing, the poll returns 0 and the
// request stays for a later poll.
TEST_F(TransmitPollTest, ARequestGoesOnlyAfterItsTransferReportedSuccess) {
    struct Case {
        const char* why;
        const char* command;
        size_t templateSize;
        int started;
        bool requestGone;
    } cases[] = {
        {"the transfer succeeds", "true", 545, 1, true},
        {"the transfer fails", "false", 545, 1, false},
        {"no transfer command", "", 545, 0, false},
        {"a template one byte short", "true", 544, 0, false},
        {"a template one byte long", "true", 546, 0, false},
        {"no template", "true", 0, 0, false},
        {"a command that is not there", "/nonexistent/ftp -n", 545, 0, false},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        station(c.command, c.templateSize);
        request("abcdefgh");
        EXPECT_EQ(TransmitPoll("asema1", "pyynnot"), c.started) << c.why;
        ASSERT_TRUE(transferEnds("abcdefgh")) << c.why << ": the lock must go when the transfer ends or never starts";
        EXPECT_EQ(!exists("pyynnot/abcdefgh"), c.requestGone) << c.why;
        EXPECT_EQ(batchFiles(), 0) << c.why << ": the batch, the script and the program information are deleted";
    }
}

TEST_F(TransmitPollTest, AFailedRequestIsSentAgainOnTheNextPoll) {
    // The transfer succeeds once the server is "back" (the file up exists).
    station("test -e " + m_dir + "/up");
    request("abcdefgh");
    ASSERT_EQ(TransmitPoll("asema1", "pyynnot"), 1);
    ASSERT_TRUE(transferEnds("abcdefgh"));
    EXPECT_TRUE(exists("pyynnot/abcdefgh"));
    EXPECT_NE(log().find("Transfer of pyynnot\\abcdefgh failed (exit status 1)"), std::string::npos) << log();
    writeFile("up", "");
    ASSERT_EQ(TransmitPoll("asema1", "pyynnot"), 1) << "the request is offered again";
    ASSERT_TRUE(transferEnds("abcdefgh"));
    EXPECT_FALSE(exists("pyynnot/abcdefgh"));
}

TEST_F(TransmitPollTest, ALockedRequestIsLeftToWhoeverHoldsTheLock) {
    station("true");
    request("abcdefgh");
    // The lock is there before the poll, as if another transfer were at work. The poll must
    // neither start one nor rewrite or delete the lock, hence the check of its content.
    writeFile("pyynnot/abcdefgh.lck", "FTP\n");
    EXPECT_EQ(TransmitPoll("asema1", "pyynnot"), 0);
    EXPECT_EQ(readFile("pyynnot/abcdefgh.lck"), "FTP\n");
    EXPECT_TRUE(exists("pyynnot/abcdefgh"));
}

// The names that pass are eight characters long, of lower-case letters and digits. The refused
// ones have an extension, capitals, seven or nine characters, a semicolon or a blank; the last two
// are eight long, so it is their characters that rule them out.
TEST_F(TransmitPollTest, OnlyNamesOfTheMessageWritersFormAreTransferredAndOthersAreLoggedOnce) {
    station("true");
    // Each would reach the script and the command line as it stands.
    const char* const others[] = {"abcdefgh.txt", "ABCDEFGH", "abcdefg", "abcdefghi", "abc;rm x", "abcd efg"};
    for (const char* name : others) request(name);
    // Two polls, because one could not show that the second leaves the log alone.
    for (int poll = 0; poll < 2; ++poll) EXPECT_EQ(TransmitPoll("asema1", "pyynnot"), 0);
    for (const char* name : others) {
        EXPECT_TRUE(exists(std::string("pyynnot/") + name)) << name;
        EXPECT_FALSE(exists(std::string("pyynnot/") + name + ".lck")) << name;
        // The closing \r pins down the end of the name. Without it "abcdefg" would also be found
        // in the lines for "abcdefgh.txt" and "abcdefghi", and would seem to be logged more than
        // once.
        const std::string line = std::string("its name is not a message file's: pyynnot\\") + name + "\r";
        const size_t first = log().find(line);
        EXPECT_NE(first, std::string::npos) << name << "\n" << log();
        EXPECT_EQ(log().find(line, first + 1), std::string::npos) << "logged once: " << name;
    }
    request("0a1b2c3d");
    EXPECT_EQ(TransmitPoll("asema1", "pyynnot"), 1) << "a writer's name among them still goes";
    ASSERT_TRUE(transferEnds("0a1b2c3d"));
    EXPECT_FALSE(exists("pyynnot/0a1b2c3d"));
}

class BatchTransferTest : public TransmitPollTest {};

TEST_F(BatchTransferTest, ProgramInfoNeedsATemplateOfExactly545BytesAndANameThatFitsItsField) {
    loadText("sovellus {\n running = \"YES\"\n pif-malli = \"malli.pif\"\n}\n");
    // With ".bat" added these are 63 and 64 characters, the longest name that fits the field and
    // the first that does not.
    const std::string fits(59, 'n'), tooLong(60, 'n');
    struct Case {
        size_t size;
        std::string name;
        bool made;
    } cases[] = {{545, "ab12cd34.bat", true}, {544, "ab12cd34.bat", false}, {546, "ab12cd34.bat", false},
                 {545, fits + ".bat", true},  {545, tooLong + ".bat", false}};
    for (const Case& c : cases) {
        writeFile("malli.pif", std::string(c.size, 'x'));
        // A file left by the case before would look like one made by this case.
        std::filesystem::remove(m_dir + "/out.pif");
        EXPECT_EQ(MakeProgramInfo("out.pif", c.name.c_str()), c.made) << c.size << " " << c.name.size();
        EXPECT_EQ(std::filesystem::exists(m_dir + "/out.pif"), c.made) << c.size << " " << c.name.size();
        if (!c.made) continue;
        const std::string made = readFile("out.pif");
        ASSERT_EQ(made.size(), 545u);
        // The template is copied around the name field: 36 bytes before it, 63 for the name padded
        // with blanks, and 446 after it, 545 in all. The x bytes show that nothing outside the
        // field was touched.
        EXPECT_EQ(made.substr(0, 36), std::string(36, 'x'));
        EXPECT_EQ(made.substr(36, 63), c.name + std::string(63 - c.name.size(), ' '));
        EXPECT_EQ(made.substr(99), std::string(446, 'x'));
    }
}

TEST_F(BatchTransferTest, TheCommandReadsTheScriptLineByLineAndOnlyItsOwnerCouldReadIt) {
    // cp gives its copy the mode of what it copies: the script's, seen from the program.
    station("cp /dev/stdin " + m_dir + "/seen.dat");
    request("abcdefgh");
    ASSERT_EQ(TransmitPoll("asema1", "pyynnot"), 1);
    ASSERT_TRUE(transferEnds("abcdefgh"));
    // The script names local files by their full path with links resolved, so the expected path
    // has to be resolved too.
    const std::string local = std::filesystem::canonical(m_dir).string() + "/pyynnot/abcdefgh";
    // The lock goes over first and is deleted on the server last, so it is there for as long as
    // the request is on its way. The first and last lines come from the station's settings.
    EXPECT_EQ(readFile("seen.dat"), "open palvelin\n"
                                    "put " + local + ".lck abcdefgh.lck\n"
                                    "put " + local + " abcdefgh\n"
                                    "delete abcdefgh.lck\n"
                                    "bye\n");
    const auto mode = std::filesystem::status(m_dir + "/seen.dat").permissions();
    // Tests just the bits of group and others, none of which may be set; the owner's bits are left
    // open.
    EXPECT_EQ(mode & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    EXPECT_FALSE(exists("pyynnot/abcdefgh"));
    EXPECT_EQ(batchFiles(), 0);
}

// Blanks and tabs separate words, and runs of them count once. Quotes are dropped but hold a word
// together: a""b becomes ab, and "" alone is an empty word. A semicolon is an ordinary character,
// since no shell reads the line.
TEST_F(BatchTransferTest, CommandLinesSplitAtBlanksWithQuotesKeepingWordsTogether) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"lftp", {"lftp"}},
        {"  ftp   -n\t-v ", {"ftp", "-n", "-v"}},
        {"lftp -e \"set cmd:fail-exit yes\"", {"lftp", "-e", "set cmd:fail-exit yes"}},
        {"a\"\"b \"\"", {"ab", ""}},
        {"x;rm -rf y", {"x;rm", "-rf", "y"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandArguments(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace taskora
