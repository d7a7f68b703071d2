// Program groups: the Program Manager's commands as the desktop's menu files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/program_groups.h"
#include "tests/platform/fixture.h"

namespace taskora::test {
namespace {

class ProgramGroupsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ::setenv("XDG_DATA_HOME", (dir() + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir() + "/config").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        PlatformTest::TearDown();
    }
    static std::string read(const std::string& path) { return ReadBytes(path); }
};

TEST_F(ProgramGroupsTest, TheInstallersCommandsMakeAMenuGroupWithItsItems) {
    const std::string w = dir();
    const std::string commands[] = {
        "[CreateGroup(\"Pemako Oy\",\"" + w + "\\taskora.grp\")]",
        "[ReplaceItem(ZELVA)]",
        "[AddItem(" + w + "\\TASKORA.EXE,ZELVA,,6,-1,-1," + w + "\\ZELVA)]",
        "[ReplaceItem(SETUP)][AddItem(" + w + "\\TASKORA.EXE setup,SETUP,,1,-1,-1," + w + ")]",
    };
    for (const auto& c : commands) EXPECT_EQ(ExecuteProgmanCommand(c), 1) << c;
    std::vector<std::string> items = ProgramGroupItems("Pemako Oy");
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"SETUP", "ZELVA"}));
    std::string menu = read(MenuMergeDirectory() + "/taskora-pemako-oy.menu");
    EXPECT_NE(menu.find("<Name>Pemako Oy</Name>"), std::string::npos);
    std::string zelva = read(DesktopEntryDirectory() + "/taskora-pemako-oy--zelva.desktop");
    EXPECT_NE(zelva.find("Exec=" + w + "/TASKORA.EXE\n"), std::string::npos);
    EXPECT_NE(zelva.find("Path=" + w + "/ZELVA\n"), std::string::npos);
    EXPECT_NE(zelva.find("Categories=X-Taskora-pemako-oy;"), std::string::npos);
    // Adding again replaces: still two items.
    EXPECT_EQ(ExecuteProgmanCommand("[AddItem(" + w + "\\TASKORA.EXE,ZELVA,,6,-1,-1," + w + ")]"), 1);
    EXPECT_EQ(ProgramGroupItems("Pemako Oy").size(), 2u);
    EXPECT_EQ(ExecuteProgmanCommand("[DeleteGroup(\"Pemako Oy\")]"), 1);
    EXPECT_TRUE(ProgramGroupItems("Pemako Oy").empty());
    EXPECT_FALSE(std::filesystem::exists(MenuMergeDirectory() + "/taskora-pemako-oy.menu"));
    EXPECT_EQ(ExecuteProgmanCommand("[DeleteGroup(\"Pemako Oy\")]"), 0);  // already gone
}

// The desktop reads an Exec line as a small shell syntax: a program whose path holds such
// characters is quoted and a '%' doubled, so that the entry still starts it.
TEST_F(ProgramGroupsTest, ProgramPathsAreQuotedForTheDesktop) {
    ASSERT_EQ(ExecuteProgmanCommand("[CreateGroup(\"Polut\")]"), 1);
    const std::string w = dir();
    struct Case {
        const char* title;
        std::string program;  // as the installer writes it
        std::string exec;     // the line in the desktop entry
    };
    const Case cases[] = {
        {"TAVALLINEN", w + "\\TASKORA.EXE", "Exec=" + w + "/TASKORA.EXE\n"},
        {"PROSENTTI", w + "\\100%\\TASKORA.EXE", "Exec=" + w + "/100%%/TASKORA.EXE\n"},
        {"JA", w + "\\A&B\\TASKORA.EXE", "Exec=\"" + w + "/A&B/TASKORA.EXE\"\n"},
        {"DOLLARI", w + "\\R$\\TASKORA.EXE", "Exec=\"" + w + "/R\\\\$/TASKORA.EXE\"\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ExecuteProgmanCommand("[AddItem(" + c.program + "," + c.title + ",,1,-1,-1,)]"), 1) << c.title;
        std::string slug = c.title;
        for (char& ch : slug) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::string entry = read(DesktopEntryDirectory() + "/taskora-polut--" + slug + ".desktop");
        EXPECT_NE(entry.find(c.exec), std::string::npos) << c.title << "\n" << entry;
    }
    EXPECT_EQ(ExecuteProgmanCommand("[DeleteGroup(\"Polut\")]"), 1);  // no group stays current for the next test
}

TEST_F(ProgramGroupsTest, CommandsThatCannotBeDoneFail) {
    const char* cases[] = {
        "", "CreateGroup(x)", "[Frobnicate(x)]", "[CreateGroup(\"x\"", "[AddItem(a,b)]",  // no group yet
        "[ShowGroup(Ei ole,1)]",
    };
    for (const char* c : cases) EXPECT_EQ(ExecuteProgmanCommand(c), 0) << c;
    EXPECT_EQ(ExecuteProgmanCommand("[CreateGroup(\"Ryhm\xe4\")][ShowGroup(\"Ryhm\xe4\",1)]"), 1);
    EXPECT_NE(read(dir() + "/data/desktop-directories/taskora-ryhm.directory").find("Name=Ryhm\xc3\xa4"), std::string::npos);
    // Markup in a group's name stays text in the menu file.
    EXPECT_EQ(ExecuteProgmanCommand("[CreateGroup(\"A&B <Oy>\")]"), 1);
    EXPECT_NE(read(MenuMergeDirectory() + "/taskora-a-b-oy.menu").find("<Name>A&amp;B &lt;Oy&gt;</Name>"), std::string::npos);
}

}  // namespace
}  // namespace taskora::test
