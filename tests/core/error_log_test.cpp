#include "core/error_log.h"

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

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/taskora-error-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_oldDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        std::ofstream("error100.dat", std::ios::binary) << "1001=\"%-16s %5ld ms\\r\\n\"\r\n32075=\"Setup-tietoja ei ole l\xf6ytynyt\"\r\n";
        SetCataloguePath(m_dir + "/error100.dat");
    }
    void TearDown() override {
        UseErrorLog("");
        SetCataloguePath("");
        std::filesystem::current_path(m_oldDir);
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    std::filesystem::path m_oldDir;
};

TEST_F(ErrorLogTest, EveryRunStartsItsOwnEmptyLogInTheErrorDirectory) {
    std::filesystem::create_directory("error");
    ASSERT_EQ(StartErrorLog("error"), 1);
    std::string first = ErrorLogPath();
    AppendToLog("first run");
    ASSERT_EQ(StartErrorLog("error"), 1);
    std::string second = ErrorLogPath();
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        std::filesystem::path log(path);
        EXPECT_TRUE(log.is_absolute()) << path;
        EXPECT_EQ(log.parent_path(), std::filesystem::path(m_dir) / "error");
        EXPECT_EQ(log.filename().string().size(), 12u) << path;
        EXPECT_EQ(log.extension(), ".txt");
    }
    EXPECT_EQ(readRaw(first), "first run");
    EXPECT_EQ(readRaw(second), "");
    // The log stays the same file when the working directory changes.
    std::filesystem::current_path("/");
    AppendToLog("second run");
    std::filesystem::current_path(m_dir);
    EXPECT_EQ(readRaw(second), "second run");
}

TEST_F(ErrorLogTest, WithoutTheErrorDirectoryAppendsDoNothing) {
    EXPECT_EQ(StartErrorLog("error"), 0);
    EXPECT_EQ(ErrorLogPath(), "");
    AppendToLog("lost");
    AppendMessageToLog(32075);
    EXPECT_FALSE(std::filesystem::exists("error"));
    // A log whose directory went away later: the append is skipped as well.
    std::filesystem::create_directory("gone");
    ASSERT_EQ(UseErrorLog(m_dir + "/gone/log.txt"), 1);
    std::filesystem::remove_all("gone");
    AppendToLog("lost too");
    EXPECT_FALSE(std::filesystem::exists("gone"));
}

TEST_F(ErrorLogTest, LinesAreAppendedInTextMode) {
    ASSERT_EQ(UseErrorLog("log.txt"), 1);
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"line\r\n", "line\r\r\n"},
        {"a\nb", "a\r\nb"},
        {std::string(32000, 'x'), std::string(32000, 'x')},
        {std::string(32001, 'y'), ""},  // longer than a text may be: not written
        {"", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::resize_file("log.txt", 0);
        AppendToLog(c.text);
        EXPECT_EQ(readRaw("log.txt"), c.stored) << c.text.substr(0, 20);
    }
    AppendToLog(static_cast<const char*>(nullptr));
}

TEST_F(ErrorLogTest, MessagesGoToTheLogWithALineEnd) {
    ASSERT_EQ(UseErrorLog("log.txt"), 1);
    AppendMessageToLog(32075);
    AppendMessageToLog(1001);
    AppendMessageToLog(999);  // not in the catalogue: only the line end
    EXPECT_EQ(readRaw("log.txt"), "Setup-tietoja ei ole l\xf6ytynyt\r\r\n"
                                  "%-16s %5ld ms\\r\\n\r\r\n"
                                  "\r\r\n");
}

}  // namespace
}  // namespace taskora
