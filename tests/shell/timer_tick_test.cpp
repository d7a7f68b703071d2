#include "shell/timer_tick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_context.h"
#include "core/file_layer.h"
#include "core/file_list.h"
#include "core/node.h"
#include "platform/test_support.h"
#include "shell/batch_transfer.h"
#include "shell/settings.h"
#include "shell/shell_hooks.h"
#include "tests/support/shell/shell_support.h"

namespace taskora {
namespace {

int g_steps = 0;
std::string g_stepArgs;

class TimerTickTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_steps = 0;
        g_stepArgs.clear();
        App().TimerIdle = 1;
        App().LinkActive = 1;
    }
    void application(const char* mode) {
        loadText(std::string("sovellus {\n running = \"YES\"\n käyttäjä = \"asema1\"\n pyyntöhakemisto = \"pyynnot\"\n") +
                 (mode ? std::string(" linkkitila = \"") + mode + "\"\n" : "") + "}\n");
    }
};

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
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(test::BeepCount(), 2);
    EXPECT_EQ(App().TimerIdle, 1);
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(g_steps, 2) << "the guard is open again after the tick";
}

TEST_F(TimerTickTest, TransmitPollLocksThePickedRequestOnce) {
    application("transmit");
    writeFile("pyynnot/abcdefgh.txt", "viesti {\n}\n");
    writeFile("pyynnot/other.txt", "viesti {\n}\n");
    ShellHooks().pickNextMessage = [](Node* list, const char*) -> Node* {
        for (Node* e = list; e; e = e->next)
            if (std::string(EntryPath(e)).find("abcdefgh") != std::string::npos) return e;
        return nullptr;
    };
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(readFile("pyynnot/abcdefgh.txt.lck"), "FTP\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/pyynnot/other.txt.lck"));
    // The locked file is no longer offered, so the next tick sends nothing again.
    TIMERPROC(kNoWindow, 0, 0, 0);
    EXPECT_EQ(readFile("pyynnot/abcdefgh.txt.lck"), "FTP\n");
}

class BatchTransferTest : public ShellTest {};

TEST_F(BatchTransferTest, ProgramInfoNeedsATemplateOfExactly545Bytes) {
    loadText("sovellus {\n running = \"YES\"\n pif-malli = \"malli.pif\"\n}\n");
    struct Case {
        size_t size;
        bool made;
    } cases[] = {{545, true}, {544, false}, {546, false}};
    for (const Case& c : cases) {
        writeFile("malli.pif", std::string(c.size, 'x'));
        std::filesystem::remove(m_dir + "/out.pif");
        EXPECT_EQ(MakeProgramInfo("out.pif", "ab12cd34.bat"), c.made) << c.size;
        EXPECT_EQ(std::filesystem::exists(m_dir + "/out.pif"), c.made) << c.size;
        if (!c.made) continue;
        const std::string made = readFile("out.pif");
        ASSERT_EQ(made.size(), 545u);
        EXPECT_EQ(made.substr(0, 36), std::string(36, 'x'));
        EXPECT_EQ(made.substr(36, 63), "ab12cd34.bat" + std::string(51, ' '));
        EXPECT_EQ(made.substr(99), std::string(446, 'x'));
    }
}

TEST_F(BatchTransferTest, ScriptPutsTheRequestUnderItsShortName) {
    loadText("sovellus {\n running = \"YES\"\n siirtokomento = \"ftp -s\"\n skriptin alku = \"open palvelin\"\n"
             " skriptin loppu = \"bye\"\n}\n");
    std::filesystem::create_directory(m_dir + "/batch");
    EXPECT_EQ(RunBatchTransfer("batch", "pyynnot\\abcdefgh.txt"), 0) << "no template: nothing is started";
    std::string script;
    for (const auto& f : std::filesystem::directory_iterator(m_dir + "/batch"))
        if (f.path().extension() == ".dat") script = readFile("batch/" + f.path().filename().string());
    EXPECT_EQ(script,
              "open palvelin\r\n"
              "put pyynnot\\abcdefgh.txt.lck abcdefgh.lck\\r\\n"
              "put pyynnot\\abcdefgh.txt abcdefgh\\r\\n"
              "delete abcdefgh.lck\\r\\n"
              "bye\r\n");
}

}  // namespace
}  // namespace taskora
