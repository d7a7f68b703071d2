#include "core/trace.h"

#include "core/error_log.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace taskora {
namespace {

// A clock that moves one millisecond each time it is read, so every figure is known.
uint32_t g_now = 0;
uint32_t steppingClock() { return ++g_now; }

class TraceTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        writeFile("error100.dat", "1000=\"%-16s %5ld ms prof %4ld ms\\r\\n\"\r\n1001=\"%-16s %5ld ms\\r\\n\"\r\n");
        SetCataloguePath(m_dir + "/error100.dat");
        g_now = 0;
        SetTraceClock(&steppingClock);
    }
    void TearDown() override {
        SetTraceClock(nullptr);
        SetCataloguePath("");
        ScratchDirTest::TearDown();
    }
    std::string log() { return logText(); }
};

// Lines go through the log's text mode (LF stored as CR LF). The catalogue writes its line
// ends out as backslash sequences; they reach the log as real ones, and rivinvaihto
// follows on the next line, not after a blank one.
const char* const kLeaveEnd = "\r\r\nrivinvaihto\r\r\n";

TEST_F(TraceTest, NestedPairsReportTheirTimeAndTheInnerBookkeeping) {
    TraceEnter("dispo");        // t0 1, start 2
    TraceEnter("dispo setup");  // t0 3, start 4: outer overhead 1
    EXPECT_EQ(TraceDepth(), 2);
    TraceLeave("dispo setup");  // at 5: 1 ms, no overhead; pop at 6: outer overhead 1 + 1
    TraceLeave("dispo");        // at 7: 5 ms, overhead 2
    EXPECT_EQ(TraceDepth(), 0);
    EXPECT_EQ(log(), std::string("dispo                -\r\r\n") +
                         "dispo setup          -\r\r\n" +
                         "dispo setup          1 ms" + kLeaveEnd +
                         "dispo                5 ms prof    2 ms" + kLeaveEnd);
}

TEST_F(TraceTest, LongNamesAreWrittenInFull) {
    TraceEnter("a name of more than twenty characters");
    TraceLeave("a name of more than twenty characters");
    EXPECT_EQ(log(), std::string("a name of more than twenty characters -\r\r\n") +
                         "a name of more than twenty characters     1 ms" + kLeaveEnd);
}

TEST_F(TraceTest, ALeaveWithoutAnEnterWritesZeroAndPopsNothing) {
    TraceLeave("viesti");
    EXPECT_EQ(TraceDepth(), 0);
    TraceEnter("kyna");
    TraceLeave("kyna");
    TraceLeave("kyna");
    EXPECT_EQ(TraceDepth(), 0);
    EXPECT_EQ(log(), std::string("viesti               0 ms") + kLeaveEnd +
                         "kyna                 -\r\r\n" +
                         "kyna                 1 ms" + kLeaveEnd +
                         "kyna                 0 ms" + kLeaveEnd);
}

TEST_F(TraceTest, WithoutMemoryForAFrameTheEnterLineIsWrittenAndNothingPushed) {
    // The log append takes six blocks (handle, buffer, four names); the seventh is the frame.
    SetAllocationFailureCountdown(7);
    TraceEnter("paint");
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(TraceDepth(), 0);
    TraceLeave("paint");
    EXPECT_EQ(log(), std::string("paint                -\r\r\n") + "paint                0 ms" + kLeaveEnd);
}

TEST_F(TraceTest, WithoutALogTheStackStillWorks) {
    UseErrorLog("");
    {
        TraceSection outer("lapsi");
        TraceSection inner("lapsi1");
        EXPECT_EQ(TraceDepth(), 2);
    }
    EXPECT_EQ(TraceDepth(), 0);
}

}  // namespace
}  // namespace taskora
