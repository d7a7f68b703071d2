// taskora-tool station: a headless station's state across its runs.
#include "core/latin1.h"
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace taskora {
namespace {

using test::RunTool;
using test::ToolRun;

class StationToolTest : public test::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        std::filesystem::create_directories(path("station"));
        std::filesystem::create_directories(path("inbox"));
    }
    std::vector<std::string> stationArgs(const std::string& dir, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"station", path(dir), "--name", "palvelin", "--inbox", path("inbox")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    ToolRun station(std::vector<std::string> more = {}) { return RunTool(stationArgs("station", more)); }
    // How many records with henkilötunnus id the station's file holds.
    int recordsOf(const std::string& id, const std::string& dir = "station") const {
        std::string text = readFile(dir + "/station.txt"), key = ToLatin1("henkilötunnus=\"" + id + "\"\r\n");
        int count = 0;
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) ++count;
        return count;
    }
    // A message for palvelin; body in UTF-8.
    void message(const std::string& name, const std::string& body) {
        writeFile("inbox/" + name, ToLatin1("viesti {\r\n lähettäjä = asema\r\n vastaanottaja = palvelin\r\n}\r\n\r\n" + body));
    }
};

// A record of any size that a tick wrote comes back at the next start.
TEST_F(StationToolTest, AStateOfAnySizeReadsBack) {
    std::string record = "asiakas {\r\n henkilötunnus = 1\r\n";
    for (int i = 0; i < 4; ++i) record += " muistio" + std::to_string(i) + " = \"" + std::string(30000, 'x') + "\"\r\n";
    record += "}\r\n";
    message("iso", record);
    ToolRun first = station();
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_GT(std::filesystem::file_size(path("station/station.txt")), 120000u);
    ToolRun second = station();
    EXPECT_EQ(second.status, 0) << second.err;
    std::string kept = readFile("station/station.txt");
    EXPECT_NE(kept.find("muistio3"), std::string::npos);
    EXPECT_NE(kept.find(std::string(30000, 'x')), std::string::npos);
}

// A message goes only once station.txt holds what it brought; a station stopped between
// that write and the delete takes the message up again without merging it twice.
TEST_F(StationToolTest, AMessageGoesOnlyAfterTheStationKeptIt) {
    message("m1", "asiakas {\r\n henkilötunnus = 1\r\n}\r\n");
    const std::string bytes = readFile("inbox/m1");
    std::filesystem::create_directory(path("station/station.ERR"));  // station.txt cannot be written
    ToolRun failed = station();
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("the message stays in the inbox"), std::string::npos) << failed.err;
    EXPECT_EQ(readFile("inbox/m1"), bytes);
    EXPECT_FALSE(exists("inbox/m1.lck"));
    std::filesystem::remove(path("station/station.ERR"));

    ASSERT_EQ(station().status, 0);
    EXPECT_FALSE(exists("inbox/m1"));
    EXPECT_EQ(recordsOf("1"), 1);

    // Stopped after the write, before the delete: the message is still there, and its
    // claim with it, left by a process that is gone.
    pid_t gone = test::StartTool({"--help"});
    int status = 0;
    ::waitpid(gone, &status, 0);
    writeFile("inbox/m1", bytes);
    std::string host(256, '\0');
    ::gethostname(host.data(), host.size());
    host.resize(host.find('\0'));
    writeFile("inbox/m1.lck", ToLatin1("käsittely " + host + ":" + std::to_string(gone) + ":1 " + path("station")));
    // A message that ranks higher is taken first, after the kept one is cleared.
    writeFile("inbox/m9", ToLatin1("viesti {\r\n vastaanottaja = palvelin\r\n prioriteetti = 9\r\n}\r\n\r\n"
                                   "asiakas {\r\n henkilötunnus = 9\r\n}\r\n"));
    ASSERT_EQ(station({"--ticks", "2"}).status, 0);
    EXPECT_FALSE(exists("inbox/m1"));
    EXPECT_FALSE(exists("inbox/m1.lck"));
    EXPECT_FALSE(exists("inbox/m9"));
    EXPECT_EQ(recordsOf("1"), 1) << readFile("station/station.txt");
    EXPECT_EQ(recordsOf("9"), 1);

    // A message with the same name but other bytes is a new one.
    message("m1", "asiakas {\r\n henkilötunnus = 2\r\n}\r\n");
    ASSERT_EQ(station().status, 0);
    EXPECT_EQ(recordsOf("2"), 1);
    EXPECT_EQ(recordsOf("1"), 1);
}

// Two stations serving one name from one inbox never both take a message.
TEST_F(StationToolTest, TwoStationsOnOneInboxTakeEachMessageOnce) {
    const int count = 200;
    for (int i = 0; i < count; ++i)
        message("m" + std::to_string(i), "asiakas {\r\n henkilötunnus = " + std::to_string(i) + "\r\n}\r\n");
    std::filesystem::create_directories(path("toinen"));
    std::vector<std::string> more = {"--ticks", std::to_string(count)};
    auto first = std::async(std::launch::async, [&] { return RunTool(stationArgs("station", more)); });
    auto second = std::async(std::launch::async, [&] { return RunTool(stationArgs("toinen", more)); });
    ASSERT_EQ(first.get().status, 0);
    ASSERT_EQ(second.get().status, 0);
    int duplicated = 0, missing = 0;
    for (int i = 0; i < count; ++i) {
        int seen = recordsOf(std::to_string(i)) + recordsOf(std::to_string(i), "toinen");
        duplicated += seen > 1;
        missing += seen == 0;
    }
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(missing, 0);
}

// One process at a time on a station directory; the lock of one that was killed is taken over.
TEST_F(StationToolTest, AStationDirectoryServesOneProcessAtATime) {
    pid_t running = test::StartTool(stationArgs("station", {"--ticks", "100000", "--interval", "10"}));
    struct Stop {
        pid_t& pid;
        ~Stop() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } stop{running};
    for (int i = 0; i < 500 && !exists("station/station.txt.lck"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(exists("station/station.txt.lck"));
    ToolRun second = station();
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("is in use by asema"), std::string::npos) << second.err;
    EXPECT_TRUE(exists("station/station.txt.lck")) << "the second leaves the first one's lock alone";

    ::kill(running, SIGKILL);
    int status = 0;
    ::waitpid(running, &status, 0);
    running = 0;
    ASSERT_TRUE(exists("station/station.txt.lck")) << "a killed station leaves its lock";
    message("m", "asiakas {\r\n henkilötunnus = 5\r\n}\r\n");
    ToolRun after = station();
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(recordsOf("5"), 1);
    EXPECT_FALSE(exists("station/station.txt.lck")) << "dropped at the end of the run";
}

}  // namespace
}  // namespace taskora
