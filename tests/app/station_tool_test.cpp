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
    ToolRun station(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"station", path("station"), "--name", "palvelin", "--inbox", path("inbox")};
        args.insert(args.end(), more.begin(), more.end());
        return RunTool(args);
    }
    void message(const std::string& name, const std::string& body) {
        writeFile("inbox/" + name, ToLatin1("viesti {\r\n lähettäjä = asema\r\n vastaanottaja = palvelin\r\n}\r\n\r\n") + body);
    }
};

// A record of any size that a tick wrote comes back at the next start.
TEST_F(StationToolTest, AStateOfAnySizeReadsBack) {
    std::string record = "asiakas {\r\n henkilötunnus = 1\r\n";
    for (int i = 0; i < 4; ++i) record += " muistio" + std::to_string(i) + " = \"" + std::string(30000, 'x') + "\"\r\n";
    record += "}\r\n";
    message("iso", ToLatin1(record));
    ToolRun first = station();
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_GT(std::filesystem::file_size(path("station/station.txt")), 120000u);
    ToolRun second = station();
    EXPECT_EQ(second.status, 0) << second.err;
    std::string kept = readFile("station/station.txt");
    EXPECT_NE(kept.find("muistio3"), std::string::npos);
    EXPECT_NE(kept.find(std::string(30000, 'x')), std::string::npos);
}

}  // namespace
}  // namespace taskora
