// taskora-tool station: a headless station's state across its runs.
#include "core/latin1.h"
#include "tests/app/tool_runner.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace taskora {
namespace {

using test::RunTool;
using test::ToolRun;

class StationToolTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        if (!test::Exists(test::ToolPath())) GTEST_SKIP() << "no " << test::ToolPath();
        ScratchDirTest::SetUp();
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
    std::filesystem::remove(path("station/station.ERR"));

    ASSERT_EQ(station().status, 0);
    EXPECT_FALSE(exists("inbox/m1"));
    EXPECT_EQ(recordsOf("1"), 1);

    // Stopped after the write, before the delete: the message is still there.
    writeFile("inbox/m1", bytes);
    ASSERT_EQ(station().status, 0);
    EXPECT_FALSE(exists("inbox/m1"));
    EXPECT_EQ(recordsOf("1"), 1) << readFile("station/station.txt");

    // A message with the same name but other bytes is a new one.
    message("m1", "asiakas {\r\n henkilötunnus = 2\r\n}\r\n");
    ASSERT_EQ(station().status, 0);
    EXPECT_EQ(recordsOf("2"), 1);
    EXPECT_EQ(recordsOf("1"), 1);
}

}  // namespace
}  // namespace taskora
