#include "core/trace.h"

#include "core/error_log.h"
#include "core/memory_manager.h"
#include "core/message_catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace taskora {
namespace {

std::string readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A clock that moves one millisecond each time it is read, so every figure is known.
uint32_t g_now = 0;
uint32_t steppingClock() { return ++g_now; }

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/taskora-trace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::ofstream(m_dir + "/error100.dat", std::ios::binary)
            << "1000=\"%-16s %5ld ms prof %4ld ms\\r\\n\"\r\n1001=\"%-16s %5ld ms\\r\\n\"\r\n";
        SetCataloguePath(m_dir + "/error100.dat");
        UseErrorLog(m_dir + "/log.txt");
        g_now = 0;
        SetTraceClock(&steppingClock);
    }
    void TearDown() override {
        SetTraceClock(nullptr);
        UseErrorLog("");
        SetCataloguePath("");
        std::filesystem::remove_all(m_dir);
    }
    std::string log() { return readRaw(m_dir + "/log.txt"); }
    std::string m_dir;
};

// Lines go through the log's text mode (LF stored as CR LF); the catalogue's \r\n stay
// as the two-character sequences they are in the catalogue.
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
                         "dispo setup          1 ms\\r\\n" + kLeaveEnd +
                         "dispo                5 ms prof    2 ms\\r\\n" + kLeaveEnd);
}

TEST_F(TraceTest, LongNamesAreWrittenInFull) {
    TraceEnter("a name of more than twenty characters");
    TraceLeave("a name of more than twenty characters");
    EXPECT_EQ(log(), std::string("a name of more than twenty characters -\r\r\n") +
                         "a name of more than twenty characters     1 ms\\r\\n" + kLeaveEnd);
}

TEST_F(TraceTest, ALeaveWithoutAnEnterWritesZeroAndPopsNothing) {
    TraceLeave("viesti");
    EXPECT_EQ(TraceDepth(), 0);
    TraceEnter("kyna");
    TraceLeave("kyna");
    TraceLeave("kyna");
    EXPECT_EQ(TraceDepth(), 0);
    EXPECT_EQ(log(), std::string("viesti               0 ms\\r\\n") + kLeaveEnd +
                         "kyna                 -\r\r\n" +
                         "kyna                 1 ms\\r\\n" + kLeaveEnd +
                         "kyna                 0 ms\\r\\n" + kLeaveEnd);
}

TEST_F(TraceTest, WithoutMemoryForAFrameTheEnterLineIsWrittenAndNothingPushed) {
    // The log append takes six blocks (handle, buffer, four names); the seventh is the frame.
    SetAllocationFailureCountdown(7);
    TraceEnter("paint");
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(TraceDepth(), 0);
    TraceLeave("paint");
    EXPECT_EQ(log(), std::string("paint                -\r\r\n") + "paint                0 ms\\r\\n" + kLeaveEnd);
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
