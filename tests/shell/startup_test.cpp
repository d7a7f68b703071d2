/*
 * Runs the program's start against files laid out in the test's own directory and checks the
 * settings, the directories made, the log and the message boxes. Most tests first write an environ
 * and an error directory, reset the name table to stand for a new process, and then call
 * InitEnvironment or the whole of RunTaskora. Later fixtures cover the creation of the program
 * timer, the probing of serial ports and the choice between the database and environ. The current
 * directory, the name table and App() are shared by the process, so the order of these steps
 * matters.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/binary_store.h"
#include "core/definition_reader.h"
#include "core/error_log.h"
#include "core/latin1.h"
#include "core/name_table.h"
#include "core/native_path.h"
#include "core/node.h"
#include "core/tree_queries.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_support.h"
#include "platform/timer.h"
#include "shell/entry_tree.h"
#include "shell/settings.h"
#include "tests/support/fifo_release.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

class StartupTest : public ShellTest {};

TEST_F(StartupTest, WorkingEnvironIsReadScrambledWithOriginOne) {
    writeScrambled("environ", "sovellus {\n running = \"YES\"\n ikkunaluokka = \"Kehys\"\n}\n");
    fs::create_directory(m_dir + "/error");
    ResetNameTableForTests();  // a fresh run's name table
    ASSERT_EQ(InitEnvironment(7), 1);
    EXPECT_EQ(App().Instance, 7);
    EXPECT_EQ(App().EnvironLoaded, 1);
    // WorkDir is held in Latin-1, so the path from the file system is converted before the two are
    // compared.
    EXPECT_EQ(std::string(App().WorkDir), LatinPath(fs::current_path().string()));
    EXPECT_STREQ(GetSetting("ikkunaluokka"), "Kehys");
    Atom* setting = KeyIn(RunningApplication(), "ikkunaluokka");
    ASSERT_NE(setting, nullptr);
    // The origin tells which source a setting came from; those of the working directory's environ
    // carry 1.
    EXPECT_EQ(setting->origin, 1);
    // rfind with start position 0 can match only at the beginning, so this tests that the log path
    // starts with the error directory.
    EXPECT_EQ(ErrorLogPath().rfind(m_dir + "/error/", 0), 0u) << ErrorLogPath();
    FreeEnvironment();
    EXPECT_EQ(App().WorkDir, nullptr);
}

// A start with a partly read environ still succeeds and keeps what was read; EnvironPartial alone
// tells the difference. An environ that is missing altogether does not count as partial.
TEST_F(StartupTest, AWorkingEnvironThatDoesNotReadWholeIsMarkedPartial) {
    const std::string application = "sovellus {\n running = \"YES\"\n ikkunaluokka = \"Kehys\"\n}\n";
    // A block longer than one piece of the reader: what comes before it is read, it is not.
    std::string longBlock = "iso {\n";
    while (longBlock.size() <= kPieceSize) longBlock += " k = \"0123456789\"\n";
    // The block is properly closed, so its length is what stops the reader and not a missing
    // brace.
    longBlock += "}\n";
    const std::string cutShort = application + longBlock;
    struct Case {
        const char* what;
        const char* environ;  // null: none in the working directory
        int16_t partial;
    } cases[] = {
        {"read whole", application.c_str(), 0},
        {"missing", nullptr, 0},
        {"cut short by a block longer than a piece", cutShort.c_str(), 1},
    };
    for (const Case& c : cases) {
        // The first case uses the run that SetUp began; the later ones need a new one, or the
        // files and settings of the case before would show through.
        if (&c != cases) nextRun();
        if (c.environ) writeScrambled("environ", c.environ);
        fs::create_directory(m_dir + "/error");
        ResetNameTableForTests();
        ASSERT_EQ(InitEnvironment(7), 1) << c.what;
        EXPECT_EQ(App().EnvironPartial, c.partial) << c.what;
        // The application block stands before the long one, so its setting must be readable in the
        // partial case too.
        if (c.environ) {
            EXPECT_STREQ(GetSetting("ikkunaluokka"), "Kehys") << c.what;
        }
        FreeEnvironment();
    }
}

// An environ that is a FIFO is a file that cannot be opened: the start goes on without it
// (and says so in the log) instead of waiting for a writer for ever.
TEST_F(StartupTest, AnEnvironThatIsAFifoIsNotWaitedFor) {
    fs::create_directory(m_dir + "/error");
    // Has to exist before InitEnvironment and outlive it: if the start does block on the FIFO,
    // this object's thread lets it go, and the test fails on readerWaited() instead of hanging.
    test::FifoRelease fifo(m_dir + "/environ");
    ResetNameTableForTests();
    InitEnvironment(7);
    EXPECT_FALSE(fifo.readerWaited());
    std::string log;
    for (const auto& f : fs::directory_iterator(m_dir + "/error")) log += readFile("error/" + f.path().filename().string());
    EXPECT_NE(log.find("You can't open file environ"), std::string::npos) << log;
    FreeEnvironment();
}

TEST_F(StartupTest, AWorkingDirectoryTooLongStopsTheStart) {
    // Built from parts of 150 characters, because file systems commonly limit a single name to 255
    // bytes. The loop ends with a path of more than 600 characters, well over the limit of 511.
    std::string deep = m_dir;
    while (deep.size() <= 600) deep += "/" + std::string(150, 'k');
    fs::create_directories(deep);
    fs::current_path(deep);
    EXPECT_EQ(InitEnvironment(1), 0);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find("longer than 511 characters"), std::string::npos);
    EXPECT_NE(test::ShownMessageBoxes()[0].text.find(std::string(150, 'k')), std::string::npos) << "the whole path";
    EXPECT_EQ(App().WorkDir, nullptr);
    // The current directory belongs to the whole process, so the deep one must not stay in force
    // after this test.
    fs::current_path(m_dir);
}

TEST_F(StartupTest, WorkingDirectoriesAreMadeExceptOnDriveA) {
    static const char* const names[] = {"data", "doc", "error", "viesti", "asiakas", "backup", "message", "batch"};
    // Empties the log path first; otherwise the later check that it is still empty could fail
    // because of an earlier log.
    UseErrorLog("");
    // Here the working directory itself plays drive A, so nothing may be created in it. The second
    // half points the drive at another path and the same call makes all eight directories.
    SetFloppyDirectory(m_dir);
    PrepareWorkingDirectory();
    for (const char* name : names) EXPECT_FALSE(fs::exists(m_dir + "/" + name)) << name;
    EXPECT_TRUE(ErrorLogPath().empty());

    SetFloppyDirectory("/media/not-here");
    PrepareWorkingDirectory();
    for (const char* name : names) EXPECT_TRUE(fs::is_directory(m_dir + "/" + name)) << name;
    EXPECT_EQ(ErrorLogPath().rfind(m_dir + "/error/", 0), 0u) << "the first run logs too";
}

// Every file of this run's error directory, in one text.
std::string runLog(const std::string& dir) {
    std::string text;
    for (const auto& f : fs::directory_iterator(dir + "/error")) text += test::ReadBytes(f.path().string());
    return text;
}

// Names get their numbers in the order they are first read, and the server step is allowed only
// when the expected names hold the expected numbers. In the second case sovellus is read first and
// fontsize second, which is the "Name number 2" of the log line.
TEST_F(StartupTest, NameNumbersDecideTheServerStepAndTheLogosGoAtTheEnd) {
    struct Case {
        const char* what;
        std::string environ;  // UTF-8: the working directory's environ, the first text read
        bool serverAllowed;
    } cases[] = {
        {"the installation's head, an application without a title",
         ToUtf8(BaseEnvironText()) +
             "sovellus {\n running = \"YES\"\n ikkunaluokka = \"Kehys\"\n s0 = \"Logo\"\n}\n",
         true},
        {"names in another order",
         "sovellus {\n fontsize\n teksti\n running = \"YES\"\n ikkunaluokka = \"Kehys\"\n s0 = \"Logo\"\n}\n",
         false},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        fs::create_directory(m_dir + "/error");
        writeScrambled("environ", c.environ);
        ResetNameTableForTests();  // a fresh run's name table
        // Starts from the opposite of the expected answer, so a start that left the flag alone
        // would fail the case.
        SetServerStepAllowed(!c.serverAllowed);
        char name[] = "taskora";
        char headless[] = "--headless";
        char* argv[] = {name, headless, nullptr};
        EXPECT_EQ(RunTaskora(2, argv), 0) << c.what;
        EXPECT_EQ(ServerStepAllowed(), c.serverAllowed) << c.what;
        const std::string text = runLog(m_dir);
        // The complaint must be in the log exactly when the step is refused; the two sides of the
        // comparison are that pair of conditions.
        EXPECT_EQ(text.find("Name number 2 is \"fontsize\"") != std::string::npos, !c.serverAllowed) << text;
        // The logo of "s0" was drawn over the desktop at (20, 20); the end cleared it.
        EXPECT_EQ(test::ScreenImage().pixel(30, 25), kWhite) << c.what;
    }
}

TEST_F(StartupTest, WithoutAnApplicationTheProgramSaysSoAndEnds) {
    fs::create_directory(m_dir + "/error");
    char name[] = "taskora";
    char headless[] = "--headless";
    char* argv[] = {name, headless, nullptr};
    // The exit code is 0 just as after a normal run, so the reason for the early end has to be
    // looked for in the log.
    EXPECT_EQ(RunTaskora(2, argv), 0);
    const std::string log = [&] {
        std::string text;
        for (const auto& f : fs::directory_iterator(m_dir + "/error")) text += readFile("error/" + f.path().filename().string());
        return text;
    }();
    EXPECT_NE(log.find("WinMain              -"), std::string::npos) << log;
    EXPECT_NE(log.find("setting 9 is missing"), std::string::npos) << log;
    EXPECT_NE(log.find("rivinvaihto"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(m_dir + "/viesti")) << "the installer's directory gets no working directories";
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

class TimerCreationTest : public ShellTest {};

TEST_F(TimerCreationTest, NoTimerLeftAsksToRetryOrCancel) {
    // Static so that the message box callback further down can reach it without a capture.
    static std::vector<uintptr_t> taken;
    taken.clear();
    // Forty attempts are more than the 32 timers there can be. Failed ones return 0 and are left
    // out, so taken holds just the timers that have to be killed later.
    for (int i = 0; i < 40; ++i)
        if (uintptr_t id = SetTimer(kNoWindow, 0, 60000, [](WindowHandle, uint32_t, uintptr_t, uint32_t) {})) taken.push_back(id);
    ASSERT_FALSE(taken.empty());
    ASSERT_EQ(SetTimer(kNoWindow, 0, 60000), 0u) << "the platform's timers are used up";

    test::ScriptMessageBox(IDCANCEL);
    // Cancel ends the attempt: one box is shown and 0 comes back as the sign that there is no
    // timer.
    EXPECT_EQ(CreateProgramTimer(1000), 0u);
    ASSERT_EQ(test::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(test::ShownMessageBoxes()[0].text, "Too many clocks or timers!\r\nMax 32 timers at one time");
    EXPECT_EQ(test::ShownMessageBoxes()[0].caption, "TASKORA");
    EXPECT_EQ(test::ShownMessageBoxes()[0].style & MB_TYPEMASK, MB_RETRYCANCEL);

    // The user closes another program's clock and retries.
    test::ScriptMessageBox(IDRETRY, [] { KillTimer(kNoWindow, taken.back()); });
    // The first try fails and brings up the box, whose callback frees one timer before Retry is
    // answered; the second try then gets that place.
    const uintptr_t id = CreateProgramTimer(1000);
    EXPECT_NE(id, 0u);
    KillTimer(kNoWindow, id);
    // The callback has already killed this one. Killing its number again in the loop could hit a
    // timer that was given the same number since.
    taken.pop_back();
    for (uintptr_t t : taken) KillTimer(kNoWindow, t);
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

class PortProbeTest : public StartupTest {};

// COM3 points at an ordinary file, which is there but is no serial port, so it gets an error line.
// The other seven point at paths that do not exist and must leave no trace in the log.
TEST_F(PortProbeTest, OnlyPortsThatAreThereButFailAreLogged) {
    std::string profile = "[portdevices]\n";
    writeFile("not-a-port", "");
    for (int n = 1; n <= 8; ++n)
        profile += "COM" + std::to_string(n) + "=" + m_dir + (n == 3 ? "/not-a-port" : "/missing" + std::to_string(n)) + "\n";
    writeFile("win.ini", profile);
    // The port table has just been written, so the profile must be read again before the probe
    // uses it.
    ReloadUserProfile();
    EXPECT_EQ(ProbeCommPorts(), 0);
    const std::string text = log();
    EXPECT_NE(text.find("COM3 error -"), std::string::npos) << text;
    for (const char* quiet : {"COM1 ", "COM2 ", "COM4 ", "COM8 "}) EXPECT_EQ(text.find(quiet), std::string::npos) << quiet;
}

}  // namespace
}  // namespace taskora

namespace taskora {
namespace {

class StoreStartupTest : public StartupTest {};

TEST_F(StoreStartupTest, DatabaseWinsOverEnviron) {
    fs::create_directory(m_dir + "/data");
    loadText("sovellus {\n running = \"YES\"\n ikkunaluokka = \"Varastosta\"\n}\n", 1);
    ASSERT_EQ(SaveTreeAndDatabase(nullptr, App().DefinitionRoot), 1);
    ASSERT_GT(fs::file_size(m_dir + "/database"), 24u);
    // The same setting with another value, so that the value read back tells which of the two
    // sources was used.
    writeScrambled("environ", "sovellus {\n running = \"YES\"\n ikkunaluokka = \"Tekstista\"\n}\n");
    // The store carries name numbers, not names: this run knows the same names as the one
    // that saved it (the start clears AppContext, so the table is put back after it).
    NameEntry* names = App().NameTableHead;
    ASSERT_EQ(InitEnvironment(1), 1);
    App().NameTableHead = names;
    EXPECT_EQ(App().EnvironLoaded, 0);
    EXPECT_STREQ(GetSetting("ikkunaluokka"), "Varastosta") << "environ is not read";

    // A store file too short to hold a tree: the environment files are read instead.
    writeFile("database", "short");
    // Needs no name table put back, unlike the start above: environ is text and brings its names
    // with it.
    ASSERT_EQ(InitEnvironment(1), 1);
    EXPECT_EQ(App().EnvironLoaded, 1);
    EXPECT_STREQ(GetSetting("ikkunaluokka"), "Tekstista");
}

}  // namespace
}  // namespace taskora
