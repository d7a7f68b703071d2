// The program group's registration chain on a private desktop menu: the steps in order,
// the group with its two items and the group file, and every failure ending the chain
// with its number, the execute steps with their boxes.
#include "shell/installer/group_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_groups.h"
#include "tests/shell/installer/installer_fixture.h"

namespace taskora {
namespace {

namespace fs = std::filesystem;

class GroupRegistrationTest : public InstallerTest {
protected:
    struct Run {
        std::vector<uint32_t> messages;  // the steps taken, in order
        uintptr_t end = 0;               // WM_USER+104's wParam
        std::vector<std::string> boxes;  // "caption: text"
    };
    // Replays the chain as the window does: each step's message posted, the next one taken.
    Run runChain(const GroupRegistration& registration) {
        Run run;
        for (uint32_t message = kRegisterStart; message != kRegisterEnd;) {
            run.messages.push_back(message);
            const GroupRegistration::Step step = registration.step(message);
            if (step.boxCaption) run.boxes.push_back(std::string(step.boxCaption) + ": " + step.boxText);
            message = step.next;
            run.end = step.wParam;
        }
        registration.finish(run.end);
        return run;
    }
    std::vector<std::string> items() {
        std::vector<std::string> titles = ProgramGroupItems(kGroupName);
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // A directory with a file in it where a menu file should go: the file cannot be put there.
    void block(const std::string& file) { fs::create_directories(file + "/kiinni"); }
};

TEST_F(GroupRegistrationTest, TheChainMakesTheGroupWithItsTwoItemsAndTheGroupFile) {
    const std::string program = m_dir + "/taskora";
    const GroupRegistration registration(m_dir, program);
    const Run run = runChain(registration);
    EXPECT_EQ(run.messages, (std::vector<uint32_t>{kRegisterStart, kRegisterConnect, kRegisterGroup, kRegisterItems}));
    EXPECT_EQ(run.end, kRegistered);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(items(), (std::vector<std::string>{"SETUP", "ZELVA"}));
    const std::string zelva = test::ReadBytes(desktopEntry("zelva"));
    EXPECT_NE(zelva.find("Exec=" + program + "\n"), std::string::npos) << zelva;
    EXPECT_NE(zelva.find("Path=" + m_dir + "/zelva\n"), std::string::npos) << zelva;
    const std::string setup = test::ReadBytes(desktopEntry("setup"));
    EXPECT_NE(setup.find("Path=" + m_dir + "\n"), std::string::npos) << setup;
    EXPECT_TRUE(test::Exists(menuFile()));

    std::string group = registration.createGroupCommand() + "\r\n";
    for (const std::string& c : registration.itemCommands()) group += c + "\r\n";
    EXPECT_EQ(readFile(kGroupFile), group);
    EXPECT_EQ(registration.createGroupCommand(), "[CreateGroup(\"Pemako Oy\",\"" + m_dir + "/taskora.grp\")]");

    // Installing again replaces the two items.
    EXPECT_EQ(runChain(registration).end, kRegistered);
    EXPECT_EQ(items(), (std::vector<std::string>{"SETUP", "ZELVA"}));

    EXPECT_EQ(registration.deleteGroup(), 0u);
    EXPECT_TRUE(items().empty());
    EXPECT_FALSE(test::Exists(menuFile()));
    EXPECT_FALSE(test::Exists(desktopEntry("zelva")));
    EXPECT_EQ(registration.deleteGroup(), uintptr_t(kGroupNotCreated)) << "no group to delete";
}

TEST_F(GroupRegistrationTest, EveryFailureEndsTheChainWithItsNumber) {
    enum Arrange { RelativeData, RelativeConfig, FileForDirectories, MenuFileBlocked, ZelvaEntryBlocked };
    struct Case {
        const char* what;
        Arrange arrange;
        size_t steps;
        uintptr_t end;
        const char* box;  // null: none
        std::vector<std::string> items;
        uintptr_t deleted;  // what deleting the group yields afterwards
    } cases[] = {
        {"the entries' directory is not known", RelativeData, 1, kNoService, nullptr, {}, kNoService},
        {"the menu files' directory is not known", RelativeConfig, 1, kNoTopic, nullptr, {}, kNoTopic},
        {"the entries' directory cannot be made", FileForDirectories, 2, kNotConnected, nullptr, {}, kNotConnected},
        {"the group cannot be created", MenuFileBlocked, 3, kGroupNotCreated, "Error 2: 4009", {}, 0},
        // The SETUP item after it goes in, but the chain still fails: the ZELVA item is missing.
        {"an item cannot be added", ZelvaEntryBlocked, 4, kItemsNotAdded, "Error 3: 4009", {"SETUP"}, 0},
    };
    for (const Case& c : cases) {
        if (&c != cases) nextRun();
        switch (c.arrange) {
        case RelativeData: ::setenv("XDG_DATA_HOME", "suhteellinen", 1); break;
        case RelativeConfig: ::setenv("XDG_CONFIG_HOME", "suhteellinen", 1); break;
        case FileForDirectories: writeBytes("xdg", "a file where the directories should be"); break;
        case MenuFileBlocked: block(menuFile()); break;
        case ZelvaEntryBlocked: block(desktopEntry("zelva")); break;
        }
        const GroupRegistration registration(m_dir, m_dir + "/taskora");
        const Run run = runChain(registration);
        EXPECT_EQ(run.messages.size(), c.steps) << c.what;
        EXPECT_EQ(run.end, c.end) << c.what;
        EXPECT_EQ(run.boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(items(), c.items) << c.what;
        EXPECT_NE(log().find("ended with failure " + std::to_string(c.end)), std::string::npos) << c.what << log();
        EXPECT_EQ(registration.deleteGroup(), c.deleted) << c.what;
    }
}

}  // namespace
}  // namespace taskora
