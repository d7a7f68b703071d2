/*
 * Checks where the error log is placed and which bytes reach it. Each test works in a scratch
 * directory holding a two-entry message catalogue, then chooses a log: StartErrorLog makes up a
 * new file inside a directory, UseErrorLog takes the path it is given. Appends go to the log
 * chosen last, so a test has to choose one before it writes, and the bytes are read back raw to
 * show the line ends.
 */
#include "core/error_log.h"

#include "core/message_catalogue.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace taskora {
namespace {

using test::ReadBytes;

class ErrorLogTest : public test::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // Message 1001 holds its line end written out as backslash letters, while the real CR LF
        // after each quote ends the catalogue line. The byte f6 is a Latin-1 letter, not UTF-8.
        writeFile("error100.dat", "1001=\"%-16s %5ld ms\\r\\n\"\r\n32075=\"Setup-tietoja ei ole l\xf6ytynyt\"\r\n");
        SetCataloguePath(m_dir + "/error100.dat");
    }
    void TearDown() override {
        SetCataloguePath("");
        ScratchDirTest::TearDown();
    }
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
        // Eight characters of name and the four of ".txt" make twelve.
        EXPECT_EQ(log.filename().string().size(), 12u) << path;
        EXPECT_EQ(log.extension(), ".txt");
    }
    // Read only after the second start, so this also shows that a new run leaves the earlier log
    // as it was.
    EXPECT_EQ(ReadBytes(first), "first run");
    EXPECT_EQ(ReadBytes(second), "");
    // The log stays the same file when the working directory changes.
    std::filesystem::current_path("/");
    AppendToLog("second run");
    std::filesystem::current_path(m_dir);
    EXPECT_EQ(ReadBytes(second), "second run");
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
    // Each LF is stored as CR LF, even when a CR already stands before it, so the six bytes of
    // "line\r\n" become seven.
    const Case cases[] = {
        {"plain", "plain"},
        {"line\r\n", "line\r\r\n"},
        {"a\nb", "a\r\nb"},
        {std::string(32000, 'x'), std::string(32000, 'x')},
        {std::string(32001, 'y'), ""},  // longer than a text may be: not written
        {"", ""},
    };
    for (const Case& c : cases) {
        // Emptying the file keeps the chosen log in place and lets each case start from nothing.
        std::filesystem::resize_file("log.txt", 0);
        AppendToLog(c.text);
        EXPECT_EQ(ReadBytes("log.txt"), c.stored) << c.text.substr(0, 20);
    }
    AppendToLog(static_cast<const char*>(nullptr));
}

TEST_F(ErrorLogTest, MessagesGoToTheLogWithALineEnd) {
    ASSERT_EQ(UseErrorLog("log.txt"), 1);
    AppendMessageToLog(32075);
    AppendMessageToLog(1001);  // ends in its own (written-out) line end: no second one
    AppendMessageToLog(999);  // not in the catalogue: only the line end
    // Message 32075 gets CR LF added, and text mode puts one more CR before the LF. Placeholders
    // such as %5ld are logged unfilled.
    EXPECT_EQ(ReadBytes("log.txt"), "Setup-tietoja ei ole l\xf6ytynyt\r\r\n"
                                  "%-16s %5ld ms\r\r\n"
                                  "\r\r\n");
}

}  // namespace
}  // namespace taskora
