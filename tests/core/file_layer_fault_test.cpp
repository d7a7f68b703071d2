// A disk that fails part-way must never cost the file that was there: the old file stays,
// the temporary is left beside it, and the caller is told.
#include "core/file_layer.h"

#include "core/error_log.h"
#include "core/file_layer_fault.h"
#include "core/memory_manager.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace taskora {
namespace {

// The error log is off: its lines would go through the same fault hook.
class FileLayerFaultTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        UseErrorLog("");
    }
    void TearDown() override {
        ClearFileFault();
        ScratchDirTest::TearDown();
    }

    // Three and a half buffers of new contents over "old", through the given mode.
    int writeOver(int mode) {
        FileHandle* file = OpenFile("kysely.dat", mode, 1024);
        if (!file) return -1;
        WriteFile(file, m_new.data(), uint32_t(m_new.size()));
        return CloseFileChecked(file);
    }

    const std::string m_new = std::string(3584, 'n');
};

TEST_F(FileLayerFaultTest, AFailureBeforeTheRenameKeepsTheOldFileAndLeavesTheTemporary) {
    struct Case {
        const char* what;
        unsigned kinds;
        int countdown;
        bool sticky;
        int mode;
        int checked;        // what CloseFileChecked says
        bool replaced;      // kysely.dat holds the new contents afterwards
        bool temporaryLeft; // kysely.ERR stays behind
    };
    const Case cases[] = {
        {"second write and its retry fail", kFaultWrite, 2, true, kModeReplace, 0, false, true},
        {"last flush fails", kFaultWrite, 4, true, kModeScrambledReplace, 0, false, true},
        {"one short write is retried", kFaultWrite, 2, false, kModeReplace, 1, true, false},
        {"sync fails", kFaultSync, 1, true, kModeReplace, 0, false, true},
        {"close fails", kFaultClose, 1, true, kModeReplace, 0, false, true},
        {"rename fails", kFaultRename, 1, true, kModeReplace, 0, false, true},
        {"rename of a new name fails", kFaultRename, 1, true, kModeWriteNew, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("kysely.ERR");
        bool overExisting = c.mode != kModeWriteNew;
        if (overExisting) writeFile("kysely.dat", "old");
        else std::filesystem::remove("kysely.dat");
        SetFileFault(c.countdown, c.kinds, c.sticky);
        EXPECT_EQ(writeOver(c.mode), c.checked);
        ClearFileFault();
        if (c.replaced) {
            EXPECT_EQ(readFile("kysely.dat"), m_new);
        } else if (overExisting) {
            EXPECT_EQ(readFile("kysely.dat"), "old");
        } else {
            EXPECT_FALSE(exists("kysely.dat"));
        }
        EXPECT_EQ(exists("kysely.ERR"), c.temporaryLeft);
    }
}

TEST_F(FileLayerFaultTest, AFileSizeLimitMidWriteKeepsTheOldFile) {
    writeFile("kysely.dat", "old");
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int result = writeOver(kModeReplace);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile("kysely.dat"), "old");
    EXPECT_EQ(std::filesystem::file_size("kysely.ERR"), 2000u);
}

TEST_F(FileLayerFaultTest, FailedDirectWritesAreReportedAndNotWrittenOnPastTheGap) {
    SetFileFault(1, kFaultWrite, true);
    EXPECT_EQ(writeOver(kModeWrite), 0);
    ClearFileFault();
    // What the disk took of the first buffer (half, then half of the retry); nothing of the
    // later buffers.
    EXPECT_EQ(std::filesystem::file_size("kysely.dat"), 512u + 256u);
}

TEST_F(FileLayerFaultTest, RunningOutOfMemoryInAnOpenLeavesNoFileBehind) {
    // The handle, the buffer and the four names: whichever allocation fails, the open
    // yields null before anything is created, so a create-only name stays free.
    for (int failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        SetAllocationFailureCountdown(failing);
        EXPECT_EQ(OpenFile("lukko.txt", kModeCreateOnly, 1024), nullptr);
        SetAllocationFailureCountdown(failing);
        EXPECT_EQ(OpenFile("kysely.dat", kModeReplace, 1024), nullptr);
        SetAllocationFailureCountdown(0);
        EXPECT_FALSE(exists("lukko.txt"));
        EXPECT_FALSE(exists("kysely.ERR"));
    }
    FileHandle* file = OpenFile("lukko.txt", kModeCreateOnly, 1024);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CloseFileChecked(file), 1);
}

TEST_F(FileLayerFaultTest, APartlyWrittenLockIsDeleted) {
    SetFileFault(1, kFaultWrite, true);
    EXPECT_EQ(CreateLock("ryhma", "vastaanottaja"), 0);
    ClearFileFault();
    EXPECT_FALSE(exists("ryhma.lck"));
    EXPECT_EQ(CreateLock("ryhma", "vastaanottaja"), 1);
    EXPECT_EQ(readFile("ryhma.lck"), "vastaanottaja");
}

}  // namespace
}  // namespace taskora
